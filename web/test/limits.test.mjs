// limits.test.mjs: what the page is handed up to the native programs' limits
// it takes as they do, and past them it gives their message, where it ran out
// of memory ("Aborted(OOM)"): a walk's link whose recording is just under the
// key script's 16 MiB, and one just over; a recording picked and a world
// picked far past their limits; a world of 15 MB and one of 200 MB opened in
// the workshop, which goes on working; and the workshop's module, once it has
// stopped (out of memory), never called again.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";
import { cellsOf, drawnAfter, openWorkshop, room, setWorld } from "../test-support/workshop_support.mjs";

const session = support.useBrowser();

const kKeyScriptLimit = 16 << 20;

// A recording of BYTES bytes: a walk of a few passes and comment lines (kept
// whole by the reader) up to the size.
function scriptOf(bytes) {
  const keys = "1 48\n20 c8\n30 01 81\n";
  const comment = "# " + "x".repeat(77) + "\n";
  const fill = bytes - keys.length;
  const text = comment.repeat(Math.floor(fill / comment.length));
  return text + "#".padEnd(fill - text.length - 1, " ") + "\n" + keys;
}

const linkTo = (text) => zlib.deflateRawSync(Buffer.from(text)).toString("base64url");

describe("the page at the native limits", () => {
  test("a walk's link of a recording up to the key script's limit plays; past it, the native message", async () => {
    const under = scriptOf(kKeyScriptLimit);
    assert.equal(under.length, kKeyScriptLimit);
    const native = support.replay(under);
    assert.equal(native.status, 0, native.stderr);
    const played = await session.run(`${session.url}?hashes=1#walk=${linkTo(under)}`);
    assert.equal(played.result.status, 0, played.result.stderr);
    assert.deepEqual(played.result.frames, native.frames);

    const over = scriptOf(kKeyScriptLimit + 1);
    const refused = support.replay(over);
    assert.equal(refused.status, 2);
    const message = / is too long \(more than 16 MiB\)\n$/;
    assert.match(refused.stderr, message);
    for (const text of [over, scriptOf(8 * kKeyScriptLimit)]) {
      const page = await session.run(`${session.url}#walk=${linkTo(text)}`);
      assert.equal(page.result.status, 2);
      assert.equal(page.result.stderr,
                   "raywalk: the key script '#walk=' is too long (more than 16 MiB)\n");
    }
  });

  // A file of SIZE bytes named NAME: HEAD, then zeros (sparse: no time or
  // disk to make).
  const sparse = (dir, name, size, head = "") => {
    const file = path.join(dir, name);
    fs.writeFileSync(file, head);
    fs.truncateSync(file, size);
    return file;
  };

  test("a recording and a world picked far past their limits get the native messages", async () => {
    const dir = support.temporaryDirectory();
    // Text past the limit, so that the script is too long before it is anything else.
    const walk = sparse(dir, "long.keys", 200 << 20, scriptOf(kKeyScriptLimit + 4096));
    const world = sparse(dir, "long.raywalk", 200 << 20);
    const nativeWalk = spawnSync(support.replayPath, ["--data", support.dataDir, walk],
                                 { encoding: "utf8" });
    const nativeWorld = spawnSync(support.replayPath, ["--world", world], { encoding: "utf8" });
    for (const [input, file, native] of [["#walk-file", walk, nativeWalk],
                                          ["#world-file", world, nativeWorld]]) {
      const page = await session.open(support.withQuery(session.url, { fps: "0" }));
      await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
      await (await page.$(input)).uploadFile(file);
      await page.waitForFunction((name) => document.getElementById("output").textContent
          .includes("'" + name + "'"), { timeout: 60000 }, path.basename(file));
      const shown = await page.$eval("#output", (element) => element.textContent);
      const message = native.stderr.split(file).pop().trimEnd(); // "' is too long ..."
      assert.notEqual(native.status, 0, native.stderr);
      assert.ok(shown.includes(path.basename(file) + message), `${shown} / ${native.stderr}`);
      assert.ok(!shown.includes("Aborted"), shown);
      await page.close();
    }
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test("the workshop opens a world of 15 MB and of 200 MB with the native message, and goes on", async () => {
    const dir = support.temporaryDirectory();
    const page = await openWorkshop(session);
    await setWorld(page, room());
    for (const size of [15 << 20, 200 << 20]) {
      const file = sparse(dir, `${size}.raywalk`, size);
      const native = spawnSync(support.replayPath, ["--world", file], { encoding: "utf8" });
      await page.$eval("#ws-note", (note) => { note.textContent = ""; });
      await (await page.$("#ws-open")).uploadFile(file);
      await page.waitForFunction(() => document.getElementById("ws-note").textContent !== "",
                                 { timeout: 60000 });
      const note = await page.$eval("#ws-note", (element) => element.textContent);
      assert.equal(note.split(`${size}.raywalk'`).pop() + "\n", native.stderr.split(file + "'").pop(),
                   `${note} / ${native.stderr}`);
      assert.deepEqual(await cellsOf(page), room());
    }
    // Still the workshop's module: an edit is drawn.
    await drawnAfter(page, () => page.evaluate(() => window.raywalkWorkshop.edit(64 * 3 + 3, 2)));
    assert.equal((await cellsOf(page))[64 * 3 + 3], 2);
    fs.rmSync(dir, { recursive: true, force: true });
  });
});

describe("the workshop's module", () => {
  test("once it has stopped is never called again", async () => {
    const page = await openWorkshop(session);
    await setWorld(page, room());
    // The module runs out of memory as a file too large for it would run it out.
    await page.evaluate(() => {
      try {
        window.raywalkWorkshop.module()._malloc(0x7fffffff);
      } catch {
        // the abort is thrown too
      }
    });
    assert.match(await page.$eval("#ws-note", (note) => note.textContent),
                 /^The workshop stopped: .*Reload the page to go on/);
    assert.equal(await page.evaluate(() => window.raywalkWorkshop.module()), null);
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.evaluate(() => window.raywalkWorkshop.edit(64 * 3 + 3, 2));
    await page.click("#ws-grid-box");
    assert.deepEqual(await cellsOf(page), room(), "nothing edited");
    assert.deepEqual(errors, []);
  });
});
