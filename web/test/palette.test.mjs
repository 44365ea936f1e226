// palette.test.mjs: the palette fitting compiled for the page gives the same
// bytes as the native tools (the digests tests/palette_fit_fixtures.h pins).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import path from "node:path";
import test from "node:test";
import { pagePath } from "../serve.mjs";

// Beside the page, in the web build.
const check = path.join(path.dirname(pagePath), "palette-fit-check.js");

test("the palette fitting in WebAssembly gives the native bytes", () => {
  const run = spawnSync(process.execPath, [check], { encoding: "utf8" });
  assert.equal(run.error, undefined);
  assert.match(run.stdout, /^palette [0-9a-f]{64}\npixels [0-9a-f]{64}\n$/);
  assert.equal(run.status, 0, run.stdout + run.stderr);
});
