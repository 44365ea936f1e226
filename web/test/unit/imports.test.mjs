// imports.test.mjs: the page's modules import each other without a circle,
// and every module the page has is reached from its start-up (page/main.js),
// so that none lies unbundled.
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// The relative imports of FILE (a path under web/), as paths under web/.
function importsOf(file) {
  const text = fs.readFileSync(path.join(web, file), "utf8");
  return [...text.matchAll(/^import\s+(?:[^"';]*?\s+from\s+)?"(\.[^"]+)";/gm)]
      .map(([, target]) => path.join(path.dirname(file), target));
}

test("the page's modules form no circle and all are reached from page/main.js", () => {
  const modules = ["contract.js"];
  for (const folder of ["page", "parts", "workshop"]) {
    for (const name of fs.readdirSync(path.join(web, folder))) {
      if (name.endsWith(".js")) modules.push(path.join(folder, name));
    }
  }
  const state = new Map(); // file -> "open" while its imports are walked, then "done"
  const walk = (file, trail) => {
    if (state.get(file) === "done") return;
    assert.notEqual(state.get(file), "open", "a circle: " + [...trail, file].join(" -> "));
    assert.ok(modules.includes(file), `${trail.at(-1)} imports ${file}, which is no module`);
    state.set(file, "open");
    for (const target of importsOf(file)) walk(target, [...trail, file]);
    state.set(file, "done");
  };
  walk(path.join("page", "main.js"), []);
  assert.deepEqual(modules.filter((file) => !state.has(file)), [], "modules page/main.js never imports");
});
