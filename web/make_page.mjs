// make_page.mjs: build-web/raywalk.html, the one file of the page, from
// web/shell.html (its markup), web/page/style.css (its style sheet, minified
// by esbuild into the <style> in place of @RAYWALK_STYLE@), what emcc made of
// the program and the page's script: the program's JavaScript (the module,
// createRaywalk) and then the page's (web/page/main.js and every module it
// imports, bundled by esbuild into one script: CMakeLists.txt) in place of
// {{{ SCRIPT }}}, the program's WebAssembly (with the data set inside) gzip'd
// and in base64 as `raywalkProgram`, which the page inflates with the
// browser's DecompressionStream (gzip'd by zopfli, from npm: the same gzip,
// some 7 % smaller than zlib's best), and the icon, the native build's 48 x 48
// PNG of packaging/, as a data: address in place of @RAYWALK_ICON@ (so that
// no browser asks a server for /favicon.ico). The comments of the markup are
// left out on the way. Beside the page, OUT.sizes: what it is made of, in
// bytes (the figures docs/hacking.md points to).
//
//   node web/make_page.mjs SHELL STYLE.css ICON.png MODULE.js MODULE.wasm PAGE.js OUT
import fs from "node:fs";
import zlib from "node:zlib";
import zopfli from "@gfx/zopfli";
import { transformSync } from "esbuild";

const [shellPath, stylePath, iconPath, scriptPath, wasmPath, pagePath, outPath] =
    process.argv.slice(2);
if (!outPath) {
  console.error("usage: node make_page.mjs SHELL STYLE.css ICON.png MODULE.js MODULE.wasm " +
                "PAGE.js OUT");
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

// The comments of the markup left out (its text and white space kept: what
// tests and screen readers read of it is the same), the style sheet minified.
const style = minify(fs.readFileSync(stylePath, "utf8"), "css", stylePath);
if (/<\/style/i.test(style)) fail(`${stylePath} holds "</style"`);
const shell = fs.readFileSync(shellPath, "utf8").replace(/<!--[^]*?-->\n?/g, "");
if (/<script/i.test(shell)) fail(`${shellPath} holds a script: the page's is web/page/main.js`);
for (const mark of ["@RAYWALK_ICON@", "@RAYWALK_STYLE@", "{{{ SCRIPT }}}"]) {
  if (shell.split(mark).length !== 2) fail(`${shellPath} must hold ${mark} once`);
}
const script = fs.readFileSync(scriptPath, "utf8");
const pageScript = fs.readFileSync(pagePath, "utf8");
for (const [path, text] of [[scriptPath, script], [pagePath, pageScript]]) {
  if (/<\/script/i.test(text)) fail(`${path} holds "</script", which would end its element`);
}
const wasm = fs.readFileSync(wasmPath);
const gzipped = Buffer.from(await zopfli.gzipAsync(wasm, { numiterations: 15 }));
if (!zlib.gunzipSync(gzipped).equals(wasm)) fail(`${wasmPath} gzip'd does not inflate to itself`);
const program = gzipped.toString("base64");
const icon = "data:image/png;base64," + fs.readFileSync(iconPath).toString("base64");
// Functions as replacements: no "$" pattern in the module's text is expanded.
const page = shell.replace("@RAYWALK_ICON@", () => icon).replace("@RAYWALK_STYLE@", () => style)
    .replace("{{{ SCRIPT }}}", () =>
      `<script>\nconst raywalkProgram = "${program}";\n</script>\n<script>\n${script}\n</script>\n` +
      `<script>\n${pageScript.trim()}\n</script>`);
fs.writeFileSync(outPath, page);

// What the page is made of, measured as it is made: OUT.sizes, each part's
// bytes as they stand in the page and gzip'd alone (zlib, level 9), the page
// gzip'd and brotli'd whole (as serve.mjs serves it).
const gzipped9 = (text) => zlib.gzipSync(Buffer.from(text), { level: 9 }).length;
const markup = shell.replace("@RAYWALK_STYLE@", "").replace("{{{ SCRIPT }}}", "")
    .replace("@RAYWALK_ICON@", "");
const rows = [
  ["the program's WebAssembly, gzip'd and in base64", program,
   `${wasm.length} bytes, ${gzipped.length} gzip'd inside`],
  ["the program's module (closure compiler; omggif, gif_encoder.js and the codecs in it)", script],
  ["the page's script (web/page/main.js and its modules, esbuild)", pageScript],
  ["its style sheet (web/page/style.css, esbuild)", style],
  ["its markup (web/shell.html)", markup],
  ["the icon, a data: address", icon],
];
const brotli = zlib.brotliCompressSync(Buffer.from(page), {
  params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const account = rows.map(([what, text, more]) =>
  `${what}: ${Buffer.byteLength(text)} bytes (${gzipped9(text)} gzip'd)` + (more ? `; ${more}` : ""))
    .concat(`the page: ${Buffer.byteLength(page)} bytes (${gzipped9(page)} gzip'd, ${brotli} brotli)`);
fs.writeFileSync(outPath + ".sizes", account.join("\n") + "\n");
