// contract.test.mjs: web/contract.js held to the C++ it mirrors, read from the
// sources: the watch's commands, the map panel's and the workshop's table
// layouts, the world's and the screen's sizes, and the program's functions
// the page calls (marked EMSCRIPTEN_KEEPALIVE, each named in contract.js and
// called somewhere in the page; none left in EXPORTED_FUNCTIONS).
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import * as contract from "../../contract.js";

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const root = path.resolve(web, "..");
const read = (file) => fs.readFileSync(path.join(root, file), "utf8");
const withoutComments = (text) => text.replace(/\/\*[^]*?\*\//g, "").replace(/\/\/[^\n]*/g, "");

// The enumerators of `enum NAME` (or `enum class NAME`) in the first of FILES
// that has it, with their values: [[name, value], ...]; a value may name an
// enumerator of an enum read before.
const known = new Map();
function enumerators(name, ...files) {
  for (const file of files) {
    if (!fs.existsSync(path.join(root, file))) continue;
    const text = withoutComments(read(file));
    const found = new RegExp(`enum\\s+(?:class\\s+)?${name}\\b[^{]*\\{([^}]*)\\}`).exec(text);
    if (!found) continue;
    const values = new Map();
    let next = 0;
    for (const item of found[1].split(",").map((s) => s.trim()).filter((s) => s !== "")) {
      const [, id, expression] = /^(\w+)\s*(?:=\s*(.+))?$/.exec(item);
      if (expression !== undefined) {
        const resolved = expression.replace(/\b[A-Za-z_]\w*\b/g, (word) => {
          assert.ok(values.has(word) || known.has(word), `${file}: ${name}'s ${id} names ${word}`);
          return String(values.has(word) ? values.get(word) : known.get(word));
        });
        assert.match(resolved, /^[\d\s+*()-]+$/, `${file}: ${name}'s ${id}`);
        next = Function(`return (${resolved});`)();
      }
      values.set(id, next);
      known.set(id, next++);
    }
    return [...values];
  }
  assert.fail(`no enum ${name} in ${files.join(", ")}`);
}
// The value of `constexpr ... NAME = N;` in FILE.
function constant(file, name) {
  const found = new RegExp(`constexpr\\s+[\\w:]+\\s+${name}\\s*=\\s*([^;]+);`).exec(read(file));
  assert.ok(found, `${file} defines ${name}`);
  return found[1].trim();
}

test("the watch's commands are WatchCommand's, in its order", () => {
  const commands = enumerators("WatchCommand", "tools/common/watch.h", "tools/page.cpp");
  const bare = (id) => id.replace(/^k(Watch)?/, "").toLowerCase();
  assert.deepEqual(commands.map(([id]) => bare(id)), contract.kWatchCommands.map(bare));
  for (const [id, value] of commands) {
    const mine = contract.kWatchCommands.find((name) => bare(name) === bare(id));
    assert.equal(contract[mine], value, mine);
  }
});

test("the map panel's and the workshop's tables have page_map.cpp's and page.cpp's layouts", () => {
  const file = "tools/page_map.cpp";
  const shown = enumerators("ShownField", file);
  assert.deepEqual(shown.at(-1), ["kShown", contract.kShownFields]);
  const cast = enumerators("CastField", file);
  assert.deepEqual(cast.at(-1), ["kCastFields", contract.kCastFields]);
  const caster = enumerators("CasterField", file);
  assert.deepEqual(caster.at(-1), ["kCasterFields", contract.kCasterFields]);
  const column = new Map(enumerators("ColumnField", file).map(([id, value]) => [id, value]));
  assert.equal(column.get("kColumnXCaster"), contract.kColumnXCaster);
  assert.equal(column.get("kColumnYCaster"), contract.kColumnXCaster + contract.kCasterFields);
  assert.equal(column.get("kColumnFields"), contract.kColumnFields);
  assert.equal(column.get("kColumnCorrection"),
               contract.kColumnXCaster + 2 * contract.kCasterFields);
  assert.equal(Number(constant(file, "kWalkFields")), contract.kWalkFields);
  assert.equal(Number(constant(file, "kStripFields")), contract.kStripFields);
  assert.equal(Number(constant("src/raycast/casters.h", "kMaxCrossings")), contract.kMaxCrossings);
  // The problem table: four numbers a problem, kind 3 a region not reached.
  const page = read("tools/page.cpp");
  assert.match(page, new RegExp(`&workshopProblems\\[${contract.kProblemFields} \\* n\\]`));
  assert.match(page, new RegExp(`entry\\[0\\] = ${contract.kProblemUnreached};`));
});

test("the world's and the screen's sizes are the engine's", () => {
  assert.equal(Number(constant("src/platform/platform.h", "kScreenWidth")), contract.kScreenWidth);
  assert.equal(Number(constant("src/platform/platform.h", "kScreenHeight")), contract.kScreenHeight);
  assert.equal(Number(constant("src/render/renderer.h", "kColumns")), contract.kColumns);
  assert.equal(Number(constant("src/init/maprules.h", "kMapSide")), contract.kMapSide);
  assert.equal(constant("src/init/map.h", "kMapSpan"), "kMapSide * 64");
  assert.equal(contract.kMapSpan, contract.kMapSide * 64);
  assert.equal(Number(constant("src/view/view.h", "kFullTurn")), contract.kFullTurn);
  assert.equal(Number(constant("src/pictures/bitmaps.h", "kTextureSide")), contract.kTextureSide);
  assert.equal(Number(constant("src/render/projection.h", "kFarthestDistance")),
               contract.kFarthestDistance);
  assert.equal(Number(constant("tools/common/sound.h", "kSoundRate")), contract.kSoundRate);
});

// Every .js file of the page (not its tests, not node_modules).
function pageScripts() {
  const out = [];
  for (const folder of ["", "page", "parts", "workshop"]) {
    for (const name of fs.readdirSync(path.join(web, folder))) {
      if (name.endsWith(".js")) out.push(path.join(folder, name));
    }
  }
  return out;
}

test("the limits of what the page is handed are the native programs'", () => {
  // "16u << 20", "size_t{16} << 20": a number shifted.
  const value = (text) => {
    const [, number, shift] = /^(?:size_t\{)?(\d+)u?\}?\s*<<\s*(\d+)$/.exec(text);
    return Number(number) * 2 ** Number(shift);
  };
  assert.equal(value(constant("tools/common/keyscript.h", "kKeyScriptMaxBytes")),
               contract.kKeyScriptMaxBytes);
  assert.equal(value(constant("tools/world/bundle.h", "kBundleFileLimit")), contract.kBundleFileLimit);
  assert.equal(value(constant("tools/world/png_reader.h", "kPngFileLimit")), contract.kPngFileLimit);
});

test("the program's functions the page calls are contract.js's, each EMSCRIPTEN_KEEPALIVE", () => {
  const marked = new Set();
  const sources = ["tools/page.cpp", "tools/page_map.cpp",
    ...fs.readdirSync(path.join(root, "src/platform"), { recursive: true })
        .filter((name) => name.endsWith(".cpp")).map((name) => path.join("src/platform", name))];
  for (const file of sources) {
    const text = withoutComments(read(file));
    for (const [, name] of text.matchAll(/EMSCRIPTEN_KEEPALIVE\s+[^(;{]*?\b(\w+)\s*\(/g)) {
      marked.add(name);
    }
    // One export style: no C++ function of the page's named otherwise.
    assert.doesNotMatch(text, /\braywalk_[a-z_]+\s*\(/, `${file} exports in snake_case`);
  }
  assert.deepEqual([...marked].sort(), [...contract.kProgramExports].sort());
  const called = new Set();
  for (const file of pageScripts()) {
    for (const [, name] of fs.readFileSync(path.join(web, file), "utf8")
        .matchAll(/\._(Raywalk\w+)\b/g)) {
      assert.ok(contract.kProgramExports.includes(name), `${file} calls ${name}, no export`);
      called.add(name);
    }
  }
  assert.deepEqual([...called].sort(), [...contract.kProgramExports].sort(),
                   "every export named in contract.js is called by the page");
  const cmake = fs.readFileSync(path.join(web, "CMakeLists.txt"), "utf8");
  assert.match(cmake, /-sEXPORTED_FUNCTIONS=_main,_malloc,_free\s/);
});
