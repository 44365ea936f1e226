// page_shell.mjs: the page's shell as emcc takes it (--shell-file), made from
// web/shell.html by the build: its icon, the native build's 48 x 48 PNG of
// packaging/, put in place of @RAYWALK_ICON@ as a data: address, so that the
// one file carries it (and no browser asks a server for /favicon.ico).
//
//   node web/page_shell.mjs SHELL ICON.png OUT
import fs from "node:fs";

const [shellPath, iconPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error("usage: node page_shell.mjs SHELL ICON.png OUT");
  process.exit(2);
}
const shell = fs.readFileSync(shellPath, "utf8");
if (!shell.includes("@RAYWALK_ICON@")) {
  console.error(`page_shell.mjs: ${shellPath} has no @RAYWALK_ICON@`);
  process.exit(1);
}
const icon = "data:image/png;base64," + fs.readFileSync(iconPath).toString("base64");
fs.writeFileSync(outPath, shell.replace("@RAYWALK_ICON@", icon));
