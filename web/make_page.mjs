// make_page.mjs: build-web/raywalk.html, the one file of the page, from
// web/shell.html and what emcc made of the program: its JavaScript (the
// module, createRaywalk) in place of {{{ SCRIPT }}}, its WebAssembly (with
// the data set inside) gzip'd and in base64 as `raywalkProgram`, which the
// page inflates with the browser's DecompressionStream (gzip'd by zopfli, from
// npm: the same gzip, some 7 % smaller than zlib's best), and the icon, the
// native build's 48 x 48 PNG of packaging/, as a data: address in place of
// @RAYWALK_ICON@ (so that no browser asks a server for /favicon.ico). The
// shell's own style sheet and script are minified by esbuild on the way (its
// comments go too), as the page's other scripts are before the link
// (CMakeLists.txt): web/shell.html itself stays as it is written.
//
//   node web/make_page.mjs SHELL ICON.png MODULE.js MODULE.wasm OUT
import fs from "node:fs";
import zlib from "node:zlib";
import zopfli from "@gfx/zopfli";
import { transformSync } from "esbuild";

const [shellPath, iconPath, scriptPath, wasmPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error("usage: node make_page.mjs SHELL ICON.png MODULE.js MODULE.wasm OUT");
  process.exit(2);
}
function fail(message) {
  console.error(`make_page.mjs: ${message}`);
  process.exit(1);
}

// The browsers the page is minified for: the first of each with
// DecompressionStream, without which it cannot start (web/CMakeLists.txt says
// the same to esbuild for the page's scripts).
const kTarget = ["chrome80", "edge80", "firefox113", "safari16.4"];
function minify(text, loader, where) {
  try {
    return transformSync(text, { loader, minify: true, target: kTarget, logLevel: "silent" })
        .code.trim();
  } catch (error) {
    fail(`${where}: ${error.message}`);
  }
}

// The style sheet and the script inside the shell minified, and the comments
// of its markup left out (its text and white space kept: what tests and
// screen readers read of it is the same).
const shell = fs.readFileSync(shellPath, "utf8")
    .split(/(<style>[^]*?<\/style>|<script>[^]*?<\/script>)/).map((part, i) => {
      if (i % 2 === 0) return part.replace(/<!--[^]*?-->\n?/g, "");
      const [, tag, text] = /^<(\w+)>([^]*)<\/\w+>$/.exec(part);
      const code = minify(text, tag === "style" ? "css" : "js", `${shellPath}'s ${tag} element`);
      if (/<\/(style|script)/i.test(code)) fail(`${shellPath}'s ${tag} element holds "</${tag}"`);
      return `<${tag}>${code}</${tag}>`;
    }).join("");
for (const mark of ["@RAYWALK_ICON@", "{{{ SCRIPT }}}"]) {
  if (shell.split(mark).length !== 2) fail(`${shellPath} must hold ${mark} once`);
}
const script = fs.readFileSync(scriptPath, "utf8");
if (/<\/script/i.test(script)) fail(`${scriptPath} holds "</script", which would end its element`);
const wasm = fs.readFileSync(wasmPath);
const gzipped = Buffer.from(await zopfli.gzipAsync(wasm, { numiterations: 15 }));
if (!zlib.gunzipSync(gzipped).equals(wasm)) fail(`${wasmPath} gzip'd does not inflate to itself`);
const program = gzipped.toString("base64");
const icon = "data:image/png;base64," + fs.readFileSync(iconPath).toString("base64");
// Functions as replacements: no "$" pattern in the module's text is expanded.
const page = shell.replace("@RAYWALK_ICON@", () => icon).replace("{{{ SCRIPT }}}", () =>
    `<script>\nconst raywalkProgram = "${program}";\n</script>\n<script>\n${script}\n</script>`);
fs.writeFileSync(outPath, page);
