// sound.test.mjs: the walk by ear in the page: the samples the module hands
// over are raywalk-replay --wav's, byte for byte; the sound and where keys
// are the page's own (the program never gets their bytes); the where key
// fills the live region and the Sound button says whether the sound is on.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";

const session = support.useBrowser();

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// raywalk-replay --wav of SCRIPT: the WAV's samples (its bytes after the header).
function nativeSamples(script, args = []) {
  const dir = support.temporaryDirectory();
  const file = path.join(dir, "walk.wav");
  const run = spawnSync(support.replayPath, ["--data", support.dataDir, "--wav", file, ...args],
                        { input: script, encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  const bytes = fs.readFileSync(file).subarray(44);
  fs.rmSync(dir, { recursive: true, force: true });
  return bytes;
}

describe("the walk by ear", () => {
  test("the module's samples are raywalk-replay --wav's, byte for byte", async () => {
    for (const [script, settings] of [
      ["0 48\n30 c8\n31 4d\n47 cd\n48 48\n70 c8\n", {}],
      ["0 4b\n40 cb\n41 48\n60 c8\n", { soundVolume: "35", soundRhythm: "7" }],
    ]) {
      const page = await session.open(support.withQuery(session.url, { keys: script, sound: "1" }),
                                      { beforeLoad: new Function(
                                        `for (const [k, v] of Object.entries(${JSON.stringify(settings)}))
                                           localStorage.setItem("raywalk." + k, v);`) });
      const run = await support.waitForResult(page);
      assert.equal(run.result.status, 0, run.output);
      const heard = Buffer.from(await page.evaluate(() => window.raywalkSoundBytes()), "base64");
      const args = settings.soundVolume ? ["--sound-volume", settings.soundVolume,
                                           "--sound-rhythm", settings.soundRhythm] : [];
      const expected = nativeSamples(script, args);
      assert.ok(expected.length > 4 * 48000, "a walk of some seconds");
      assert.equal(heard.length, expected.length);
      assert.ok(heard.equals(expected), "the same samples");
      await page.close();
    }
  });

  test("its keys are the page's own: M turns it on, L says where, and neither reaches the program",
       async () => {
    const page = await session.open(support.withQuery(session.url, {}));
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
    assert.equal(await page.$eval("#sound", (b) => b.getAttribute("aria-pressed")), "false");
    for (const code of ["KeyM", "KeyL"]) {
      await page.keyboard.down(code);
      await pause(150);
      await page.keyboard.up(code);
      await pause(100);
    }
    assert.equal(await page.$eval("#sound", (b) => b.getAttribute("aria-pressed")), "true");
    await page.waitForFunction(() => document.getElementById("where").textContent.startsWith("cell"));
    assert.match(await page.$eval("#where", (p) => p.textContent),
                 /^cell 1, 1, facing east; (a wall in the next cell ahead|\d+ open cells? ahead, then a wall)/);
    await page.click("#sound");
    assert.equal(await page.$eval("#sound", (b) => b.getAttribute("aria-pressed")), "false");
    assert.equal(await page.evaluate(() => localStorage.getItem("raywalk.sound")), "off");
    await page.keyboard.down("Escape");
    await pause(100);
    await page.keyboard.up("Escape");
    const run = await support.waitForResult(page);
    // The recording holds Esc alone: no byte of M (32, b2) or L (26, a6).
    const bytes = run.keys.split("\n").filter((line) => /^\d/.test(line))
        .flatMap((line) => line.split(" ").slice(1));
    assert.deepEqual(bytes, ["01", "81"]);
  });
});
