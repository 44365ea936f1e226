// make_page.mjs: build-web/raywalk.html, the one file of the page, from
// web/shell.html and what emcc made of the program: its JavaScript (the
// module, createRaywalk) in place of {{{ SCRIPT }}}, its WebAssembly (with
// the data set inside) gzip'd and in base64 as `raywalkProgram`, which the
// page inflates with the browser's DecompressionStream, and the icon, the
// native build's 48 x 48 PNG of packaging/, as a data: address in place of
// @RAYWALK_ICON@ (so that no browser asks a server for /favicon.ico).
//
//   node web/make_page.mjs SHELL ICON.png MODULE.js MODULE.wasm OUT
import fs from "node:fs";
import zlib from "node:zlib";

const [shellPath, iconPath, scriptPath, wasmPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error("usage: node make_page.mjs SHELL ICON.png MODULE.js MODULE.wasm OUT");
  process.exit(2);
}
function fail(message) {
  console.error(`make_page.mjs: ${message}`);
  process.exit(1);
}

const shell = fs.readFileSync(shellPath, "utf8");
for (const mark of ["@RAYWALK_ICON@", "{{{ SCRIPT }}}"]) {
  if (shell.split(mark).length !== 2) fail(`${shellPath} must hold ${mark} once`);
}
const script = fs.readFileSync(scriptPath, "utf8");
if (/<\/script/i.test(script)) fail(`${scriptPath} holds "</script", which would end its element`);
const program = zlib.gzipSync(fs.readFileSync(wasmPath), { level: 9 }).toString("base64");
const icon = "data:image/png;base64," + fs.readFileSync(iconPath).toString("base64");
// Functions as replacements: no "$" pattern in the module's text is expanded.
const page = shell.replace("@RAYWALK_ICON@", () => icon).replace("{{{ SCRIPT }}}", () =>
    `<script>\nconst raywalkProgram = "${program}";\n</script>\n<script>\n${script}\n</script>`);
fs.writeFileSync(outPath, page);
