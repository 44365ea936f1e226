// watch.test.mjs: watching a played walk in the page: stepping, jumping and
// the timeline show the frames raywalk-replay --png gives at those numbers, a
// link's &frame=N opens paused there (F12 saves that frame), and a walk taken
// over is recorded as the played passes and then the person's, replaying
// natively to the frames the page showed.
import assert from "node:assert/strict";
import fs from "node:fs";
import zlib from "node:zlib";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";

const session = support.useBrowser();

// A walk whose every frame differs from the one before but at its two ends:
// the frame rate line of a recording, then its keys (Left, Up, Right held in
// turn: the engine goes by the latest key).
const script = ["# frame rate: 35 frames a second", "1 4b", "50 cb 48", "80 c8 4d", "150 cd"]
    .join("\n") + "\n";
const lastFrame = 151; // the script's end pass
const native = support.replay(script).frames;

function linkTo(text) {
  return zlib.deflateRawSync(Buffer.from(text)).toString("base64url");
}

// The page playing SCRIPT's walk, every frame hashed, from FRAME (paused there)
// when given, with KEYS (the settings' "command=keys" lines) when given.
async function watch(frame, keys) {
  const fragment = `#walk=${linkTo(script)}` + (frame === undefined ? "" : `&frame=${frame}`);
  return session.open(`${session.url}?hashes=1${fragment}`, {
    beforeLoad: keys && `localStorage.setItem("raywalk.keys", ${JSON.stringify(keys)})` });
}

// Waits until the page shows FRAME in STATE; returns the frame's hash.
async function shown(page, frame, state = "paused") {
  await page.waitForFunction(
      (frame, state) => {
        const bar = document.getElementById("watch");
        return !bar.hidden && bar.dataset.frame === String(frame) && bar.dataset.state === state;
      },
      { timeout: 20000 }, frame, state);
  const { frame: at, hash } = await page.evaluate(() => window.raywalkShown());
  assert.equal(at, frame);
  return hash;
}

// CODE, or "Alt+CODE" with Alt held.
async function press(page, code) {
  const alt = code.startsWith("Alt+");
  if (alt) await page.keyboard.down("AltLeft");
  await page.keyboard.down(alt ? code.slice(4) : code);
  await page.keyboard.up(alt ? code.slice(4) : code);
  if (alt) await page.keyboard.up("AltLeft");
}

describe("a walk watched in the page", () => {
  test("shows the walk's own frame after every step, jump and seek", async () => {
    assert.equal(native.length, lastFrame + 1);
    for (let i = 2; i < lastFrame; i++) assert.notEqual(native[i], native[i - 1], `frame ${i}`);
    const page = await watch(40);
    assert.equal(await shown(page, 40), native[40], "the link's &frame=40");
    assert.match(await page.$eval("#watch-state", (element) => element.textContent),
                 /^Frame 40 of 151, paused$/);
    // The document's title in the window's words for raywalk --play.
    const title = (frame, state) => `raywalk: frame ${frame} of 151, ${state} (Space, . , PgUp PgDn Home End [ ] T)`;
    assert.equal(await page.title(), title(40, "paused"));
    // Each control in turn from where the last left the walk; back goes by a run again.
    const steps = [
      ["Period", 41], ["Period", 42], ["Comma", 41], ["Comma", 40], ["PageDown", 75],
      ["PageUp", 40], ["End", lastFrame], ["Period", lastFrame], ["Home", 0], ["Comma", 0],
      ["PageDown", 35], ["PageDown", 70], ["PageUp", 35],
    ];
    for (const [code, frame] of steps) {
      await press(page, code);
      assert.equal(await shown(page, frame), native[frame], `${code} to frame ${frame}`);
      assert.equal(await page.title(), title(frame, "paused"));
    }
    // The buttons and the timeline do the same.
    await page.click('#watch button[data-watch="1"]');
    assert.equal(await shown(page, 36), native[36], "the button of one frame forward");
    await page.click('#watch button[data-watch="4"]');
    assert.equal(await shown(page, 1), native[1], "the button of 35 frames back");
    await page.$eval("#watch-timeline", (slider) => {
      slider.value = "120";
      slider.dispatchEvent(new Event("input"));
      slider.dispatchEvent(new Event("change"));
    });
    assert.equal(await shown(page, 120), native[120], "the timeline");
    await page.$eval("#watch-timeline", (slider) => {
      slider.value = "7";
      slider.dispatchEvent(new Event("input"));
    });
    assert.equal(await shown(page, 7), native[7], "the timeline, back");

    // Space plays on from there to the end, the keys never reaching the walk:
    // every frame the page showed is the walk's, and so is its verdict.
    await press(page, "ArrowLeft"); // not a control: the program does not hear it while playing
    await press(page, "Space");
    await page.waitForFunction((playing) => document.title.endsWith(playing) &&
                                            /^raywalk: frame \d+ of 151, /.test(document.title),
                               { timeout: 10000 }, ", playing x1 (Space, . , PgUp PgDn Home End [ ] T)");
    const run = await support.waitForResult(page);
    assert.equal(run.result.status, 0, run.result.stderr);
    const frames = run.result.frames;
    for (let i = 7; i <= lastFrame; i++) assert.equal(frames[i], native[i], `frame ${i}, played on`);
    assert.equal(run.keys, script, "a walk watched is offered as the script it played");
    await page.close();
  });

  // The keys of screenshot and fullscreen as the settings bind them, as in a
  // live walk: F12 and Alt+Enter, or Alt+P and Alt+F in their place.
  for (const { key, full, keys } of [
    { key: "F12", full: "Alt+Enter" },
    { key: "Alt+KeyP", full: "Alt+KeyF", keys: "screenshot=Alt+KeyP\nfullscreen=Alt+KeyF\n" },
  ]) {
    test(`opens paused at the link's frame, ${key} saves exactly the frame shown, ${full} fills ` +
         "the screen", async () => {
      const page = await watch(100, keys);
      assert.equal(await shown(page, 100), native[100]);
      const downloads = await support.downloadsOf(page);
      // Each screenshot the frame shown, or the one a jump under way goes to.
      const shots = [];
      async function screenshot(frame) {
        shots.push(frame);
        const name = `raywalk-${String(shots.length).padStart(4, "0")}.png`;
        const file = await downloads.file(name);
        assert.equal(support.sha256(support.pngRows(file)), native[frame], `${name}: frame ${frame}`);
      }
      await press(page, key);
      await screenshot(100);
      await press(page, "Comma");
      await shown(page, 99);
      if (keys) await press(page, "F12"); // no longer the screenshot's
      await press(page, "Comma"); // back: the walk runs again, and the screenshot waits for it
      await press(page, key);
      await screenshot(98);
      await press(page, "PageDown");
      await press(page, key);
      await screenshot(133);
      assert.deepEqual(fs.readdirSync(downloads.dir).sort(),
                       ["raywalk-0001.png", "raywalk-0002.png", "raywalk-0003.png"]);
      downloads.remove();
      await press(page, full);
      await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
      assert.equal(await shown(page, 133), native[133], "the walk where it was");
      await page.evaluate(() => localStorage.clear());
      await page.close();
    });
  }

  test("stops on Esc, paused or playing, at the frame shown; on Q where Q quits", async () => {
    for (const [playing, quit] of [[false, "Escape"], [true, "Escape"], [true, "KeyQ"]]) {
      const page = await watch(60, quit === "Escape" ? undefined : `quit=${quit}\n`);
      await shown(page, 60);
      if (playing) {
        await press(page, "BracketLeft"); // x1/2: a few frames go by before the Esc
        await press(page, "Space");
        await page.waitForFunction(() => Number(document.getElementById("watch").dataset.frame) > 62,
                                   { timeout: 10000 });
      }
      if (quit !== "Escape") {
        await press(page, "Escape"); // no longer the quit key
        await support.framesPass(page, 10);
        assert.equal(await page.$eval("#result", (element) => element.textContent), "");
      }
      await press(page, quit);
      const run = await support.waitForResult(page, 10000);
      await page.evaluate(() => localStorage.clear());
      assert.equal(run.result.status, 0, run.result.stderr);
      const frames = run.result.frames.length;
      assert.ok(playing ? frames > 63 && frames < lastFrame : frames === 61, `${frames} frames`);
      // What the page showed is the walk's up to where it stopped.
      for (let i = 60; i < frames; i++) assert.equal(run.result.frames[i], native[i], `frame ${i}`);
      await page.close();
    }
  });

  // Going back runs the walk again (some tenths of a second), going forward
  // runs the frames between unseen: what is pressed meanwhile is done once the
  // frame is shown, one after another, a screenshot among them.
  test("keys pressed on the way to a frame wait for it, and act in order", async () => {
    const page = await watch(100);
    await shown(page, 100);
    const downloads = await support.downloadsOf(page);
    const shot = async (name) => support.sha256(support.pngRows(await downloads.file(name)));
    for (const code of ["Comma", "Comma", "F12", "Comma", "Comma", "Period"]) await press(page, code);
    assert.equal(await shown(page, 97), native[97]);
    assert.equal(await shot("raywalk-0001.png"), native[98], "the screenshot between");
    for (const code of ["PageDown", "Period", "F12"]) await press(page, code);
    assert.equal(await shown(page, 133), native[133]);
    assert.equal(await shot("raywalk-0002.png"), native[133]);
    downloads.remove();
  });

  // Every real recording ends with the quit that stopped it: End pauses on
  // the last frame before that quit is taken, and playing on from there ends
  // the walk as before (with the recording's verdict). A walk recorded in the
  // page and a script written by hand that ends with its own quit.
  test("End of a walk that ends with its quit pauses before it; playing on ends the walk",
       async () => {
    const live = await session.open(`${session.url}?hashes=1`);
    await live.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
    await live.keyboard.down("ArrowUp");
    await live.waitForFunction(() => window.raywalkFrames > 20, { timeout: 10000 });
    await live.keyboard.up("ArrowUp");
    await press(live, "Escape");
    const recorded = (await support.waitForResult(live)).keys;
    await live.close();
    assert.match(recorded.split("\n").filter((line) => /^\d+ /.test(line)).pop(), / 81$/);
    const byHand = "# frame rate: 35 frames a second\n0 48\n40 c8\n60 4d\n70 cd\n90 01 81\n";
    for (const [keys, verdict] of [[recorded, /^verified: /], [byHand, null]]) {
      const frames = support.replay(keys).frames;
      const last = frames.length - 1;
      const page = await session.open(`${session.url}?hashes=1#walk=${linkTo(keys)}&frame=0`);
      await shown(page, 0);
      await press(page, "End");
      assert.equal(await shown(page, last), frames[last], "End: the walk's last frame");
      assert.match(await page.title(), new RegExp(`^raywalk: frame ${last} of ${last}, paused `));
      await press(page, "Period"); // no further: the quit is not taken
      assert.equal(await shown(page, last), frames[last]);
      await press(page, "Space");
      const run = await support.waitForResult(page);
      assert.equal(run.result.status, 0, run.result.stderr);
      assert.equal(run.result.frames.length, last + 1, "played on, the walk ends after its last frame");
      const said = await page.$eval("#verdict", (element) => (element.hidden ? null : element.textContent));
      if (verdict) assert.match(said, verdict);
      else assert.equal(said, null);
      await page.close();
    }
  });

  // One reading of a recording's frame rate line, the window's: a script
  // without one plays at the default rate, one naming more than the pace's
  // limit at the limit. The rate shows in the recording of the walk taken over.
  test("keeps to the recording's frame rate as raywalk --play does", async () => {
    const keys = "0 48\n40 c8\n90 4d\n";
    for (const [text, rate] of [[keys, 35], [`# frame rate: 5000 frames a second\n${keys}`, 1000]]) {
      const page = await session.open(`${session.url}?hashes=1#walk=${linkTo(text)}&frame=20`);
      await shown(page, 20);
      await press(page, "KeyT");
      await page.waitForFunction(() => document.getElementById("watch").dataset.state === "live",
                                 { timeout: 10000 });
      await press(page, "Escape");
      const run = await support.waitForResult(page);
      assert.equal(run.result.status, 0, run.result.stderr);
      assert.match(run.keys, new RegExp(`^# frame rate: ${rate} frames a second \\(\\?fps=\\)$`, "m"));
      await page.close();
    }
  });

  // Past the first checkpoints (every 256 frames) the walk goes back from the
  // nearest one before the frame asked for, in the run it is in: the frames
  // shown are still the walk's own, and so is the rest of the walk.
  test("goes back and forth by its checkpoints, showing the walk's own frames", async () => {
    const long = "# frame rate: 35 frames a second\n0 4b\n200 cb 4e\n201 ce 4d\n400 cd 48\n" +
                 "410 c8 4b\n600 cb 4a\n601 ca 4d\n700 cd\n";
    const frames = support.replay(long).frames;
    const page = await session.open(`${session.url}?hashes=1#walk=${linkTo(long)}&frame=600`);
    assert.equal(await shown(page, 600), frames[600]);
    const steps = [["Comma", 599], ["Comma", 598], ["PageUp", 563], ["Period", 564], ["End", 701],
                   ["PageUp", 666], ["Home", 0], ["End", 701], ["Comma", 700]];
    for (const [code, frame] of steps) {
      await press(page, code);
      assert.equal(await shown(page, frame), frames[frame], `${code} to frame ${frame}`);
    }
    // The timeline: back to a checkpoint's frame (from the one before it), then between.
    for (const frame of [512, 300]) {
      await page.$eval("#watch-timeline", (slider, frame) => {
        slider.value = String(frame);
        slider.dispatchEvent(new Event("input"));
      }, frame);
      assert.equal(await shown(page, frame), frames[frame], `the timeline, back to ${frame}`);
    }
    await press(page, "Space");
    const run = await support.waitForResult(page);
    assert.equal(run.result.status, 0, run.result.stderr);
    for (let i = 300; i < frames.length; i++) assert.equal(run.result.frames[i], frames[i], `frame ${i}`);
    assert.equal(run.result.frames.length, frames.length);
    await page.close();
  });

  // Taken over after going back by a checkpoint: the recording holds the
  // played passes up to the frame shown, and replays to what the page showed.
  test("taken over after going back by a checkpoint, records the walk it shows", async () => {
    const long = "# frame rate: 35 frames a second\n0 4b\n200 cb 4e\n201 ce 4d\n400 cd 48\n" +
                 "410 c8 4b\n600 cb 4a\n601 ca 4d\n700 cd\n";
    const page = await session.open(`${session.url}?hashes=1#walk=${linkTo(long)}&frame=650`);
    await shown(page, 650);
    await press(page, "PageUp");
    await shown(page, 615);
    await press(page, "KeyT");
    await page.waitForFunction(() => document.getElementById("watch").dataset.state === "live",
                               { timeout: 10000 });
    await page.keyboard.down("ArrowUp");
    await page.waitForFunction(() => window.raywalkFrames > 640, { timeout: 10000 });
    await page.keyboard.up("ArrowUp");
    await press(page, "Escape");
    const run = await support.waitForResult(page);
    assert.equal(run.result.status, 0, run.result.stderr);
    const keyLines = (text) => text.split("\n").filter((line) => /^\d+ /.test(line));
    const before = (lines) => lines.filter((line) => Number(line.split(" ")[0]) < 615);
    assert.deepEqual(before(keyLines(run.keys)), before(keyLines(long)));
    // (The page's hashes go by frame number: those past the end, 650's among
    // them, were shown before going back.)
    const replayed = support.replay(run.keys).frames;
    assert.match(run.keys, new RegExp(`^# end: ${replayed.length} frames shown, `, "m"));
    assert.ok(replayed.length > 640, `${replayed.length} frames`);
    for (let i = 615; i < replayed.length; i++) {
      assert.equal(run.result.frames[i], replayed[i], `frame ${i}`);
    }
    await page.close();
  });

  // A long way unseen says how far it has got, and the pause button (Stop
  // meanwhile) ends it on the frame it got to, the walk's own, paused there.
  test("a long jump shows how far it has got and can be stopped", async () => {
    const long = "# frame rate: 35 frames a second\n0 4b\n3000000 cb\n";
    const open = (frame) => session.open(`${session.url}?hashes=1#walk=${linkTo(long)}&frame=${frame}`);
    const page = await open(0);
    await shown(page, 0);
    await page.$eval("#watch-timeline", (slider) => {
      slider.value = "2500000";
      slider.dispatchEvent(new Event("input"));
    });
    await page.waitForFunction(() => document.getElementById("watch").dataset.going !== undefined,
                               { timeout: 20000 });
    assert.match(await page.$eval("#watch-state", (element) => element.textContent),
                 /^Going to frame 2500000: at \d+$/);
    assert.match(await page.title(), /^raywalk: going to frame 2500000: at \d+ /);
    assert.equal(await page.$eval("#watch-pause", (element) => element.textContent), "Stop");
    await page.click("#watch-pause");
    await page.waitForFunction(() => {
      const bar = document.getElementById("watch");
      return bar.dataset.going === undefined && bar.dataset.state === "paused";
    }, { timeout: 20000 });
    const { frame, hash } = await page.evaluate(() => window.raywalkShown());
    assert.ok(frame > 0 && frame < 2500000, `stopped at ${frame}`);
    assert.equal(await page.$eval("#watch-pause", (element) => element.textContent), "Play");
    await press(page, "Period");
    const next = await shown(page, frame + 1);
    await page.close();
    // The frames a run straight to them shows.
    const again = await open(frame);
    assert.equal(await shown(again, frame), hash, `frame ${frame}`);
    await press(again, "Period");
    assert.equal(await shown(again, frame + 1), next);
    await again.close();
  });

  test("a link's frame beyond the walk is refused with the frames it has", async () => {
    for (const frame of [String(lastFrame + 1), "12x"]) {
      const run = await session.run(`${session.url}#walk=${linkTo(script)}&frame=${frame}`);
      assert.equal(run.result.status, 2);
      assert.equal(run.result.stderr,
                   `raywalk: the link's frame=${frame}: the walk shows frames 0 to ${lastFrame}\n`);
    }
  });

  test("taken over at frame N, goes on live, recorded as the played passes and the person's",
       async () => {
    const at = 50;
    const page = await watch(at);
    await shown(page, at);
    await press(page, "KeyT");
    await page.waitForFunction(() => document.getElementById("watch").dataset.state === "live",
                               { timeout: 10000 });
    assert.match(await page.$eval("#watch-state", (element) => element.textContent),
                 /^Live from frame 50/);
    assert.equal(await page.title(), "raywalk: live from frame 50, recorded in the page");
    // The person's keys now reach the walk.
    for (const code of ["ArrowRight", "ArrowUp"]) {
      await page.keyboard.down(code);
      await support.framesPass(page, 10);
      await page.keyboard.up(code);
    }
    await support.framesPass(page, 3);
    await press(page, "Escape");
    const run = await support.waitForResult(page);
    assert.equal(run.result.status, 0, run.result.stderr);
    const recording = run.keys;
    const keyLines = (text) => text.split("\n").filter((line) => /^\d+ /.test(line));
    const before = (lines) => lines.filter((line) => Number(line.split(" ")[0]) < at);
    assert.deepEqual(before(keyLines(recording)), before(keyLines(script)),
                     "the played passes before the frame taken over");
    assert.ok(keyLines(recording).some((line) => / 4d$/.test(line)), "the person's Right");
    assert.match(recording, /^# end: \d+ frames shown, the last one's SHA-256 [0-9a-f]{64}\n$/m);
    // Natively the recording replays to the frames the page showed live, and holds.
    const replayed = support.replay(recording).frames;
    const live = run.result.frames;
    assert.ok(live.length > at + 20, `${live.length} frames`);
    for (let i = at; i < live.length; i++) assert.equal(live[i], replayed[i], `frame ${i}`);
    assert.equal(replayed.length, live.length);
    // The end panel offers it as any walk's recording.
    assert.equal(await page.$eval("#walk-tools", (element) => element.hidden), false);
    await page.close();
  });
});
