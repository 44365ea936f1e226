// page.test.mjs: the page (build-web/raywalk.html) in Debian's Chromium.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";

const session = support.useBrowser();

// Walks of the build's data set, each compared with raywalk-replay's run of
// the same script: every frame's hash, the status and the report.
const walks = [
  { name: "forward, turns, darkness steps and Esc",
    script: "# a walk\n0 e0 48\n6 e0 c8 e0 4b\n9 e0 cb 4e\n11 ce 4e\n13 ce e0 48\n" +
            "30 e0 c8 4a\n31 ca e0 4d\n40 e0 cd 01\n42 81\n" },
  { name: "backward into a wall and sliding, ended by the end-pass rule",
    script: "0 e0 50\r\n60 e0 d0 e0 4d\r\n64 e0 cd e0 48\r\n90 e0 c8\r\n" },
  { name: "cut short by passes", script: "0 e0 48\n", passes: 7 },
  { name: "no keys and no passes", script: "", passes: 0 },
];

describe("scripted walks give raywalk-replay's frames, status and report", () => {
  for (const walk of walks) {
    test(walk.name, async () => {
      const settings = { keys: walk.script };
      if (walk.passes !== undefined) settings.passes = String(walk.passes);
      const { result, keys } = await session.run(support.withQuery(session.url, settings));
      const native = support.replay(walk.script, { passes: walk.passes });
      assert.equal(native.status, 0, native.stderr);
      assert.equal(result.status, native.status);
      assert.equal(support.withoutRate(result.stdout), support.withoutRate(native.stdout));
      assert.equal(result.stderr, native.stderr);
      assert.ok(result.frames.length >= 1);
      assert.deepEqual(result.frames, native.frames);
      // <pre id="keys">, the script played: replayed, the same walk.
      if (walk.passes === undefined) assert.deepEqual(support.replay(keys).frames, native.frames);
    });
  }

  // The hashes are the browser's, in workers, where it can; else on the page's
  // thread; else the program's.
  const hashers = [
    ["the program's own hashes (no crypto.subtle, as on a plain-http host)", () => {
      Object.defineProperty(window, "isSecureContext", { value: false });
    }],
    ["the browser's on the page's thread (no workers to be had)", () => {
      window.Worker = function () { throw new Error("no workers here"); };
    }],
  ];
  for (const [name, beforeLoad] of hashers) {
    test(`the same with ${name}`, async () => {
      const walk = walks[0];
      const page = await session.newPage({ beforeLoad });
      await page.goto(support.withQuery(session.url, { keys: walk.script }));
      const { result } = await support.waitForResult(page);
      await page.close();
      assert.equal(result.status, 0, result.stderr);
      assert.deepEqual(result.frames, support.replay(walk.script).frames);
    });
  }

  test("the same from file://", async () => {
    const walk = walks[0];
    const { result } = await session.run(support.withQuery(support.fileUrl, { keys: walk.script }));
    assert.equal(result.status, 0);
    assert.deepEqual(result.frames, support.replay(walk.script).frames);
  });
});

describe("frame hashes only when asked", () => {
  // A live walk (ended by Esc) and a scripted one with ?hashes=0: every frame
  // shown, none hashed.
  test("a live walk has none", async () => {
    const page = await openForTyping();
    await press(page, "ArrowUp");
    await press(page, "Escape");
    const run = await support.waitForResult(page);
    await page.close();
    assert.equal(run.result.status, 0);
    assert.match(run.result.stdout, /^Memory: \d+k\nFrames: [1-9]\d*\n/);
    assert.deepEqual(run.result.frames, []);
  });

  // The hashes are of the program's own pixels; the canvas is read back to
  // check that it shows them. A browser that alters what it is given (here
  // every putImageData a pixel off) is told of, the hashes still the walk's.
  test("a canvas that does not show the program's pixels is said, the hashes the program's", async () => {
    const walk = walks[0];
    const page = await session.open(support.withQuery(session.url, { keys: walk.script }), {
      beforeLoad: `{
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
          const copy = new ImageData(new Uint8ClampedArray(image.data), image.width, image.height);
          copy.data[0] ^= 1;
          return put.call(this, copy, ...rest);
        };
      }` });
    const { result } = await support.waitForResult(page);
    assert.equal(result.status, 0);
    assert.equal(result.stderr,
                 "raywalk: the canvas does not hold the pixels of frame 0 that its hash is taken of\n");
    assert.deepEqual(result.frames, support.replay(walk.script).frames);
  });

  test("a scripted walk with ?hashes=0 has none, and the same report", async () => {
    const walk = walks[0];
    const { result } = await session.run(
        support.withQuery(session.url, { keys: walk.script, hashes: "0" }));
    assert.equal(result.status, 0);
    assert.equal(support.withoutRate(result.stdout), support.withoutRate(support.replay(walk.script).stdout));
    assert.deepEqual(result.frames, []);
  });
});

// Start-up failures: the program's own message on the console panel, its status.
const failures = [
  { name: "a malformed ?heap=", query: { heap: "64k" }, status: 1,
    stderr: "raywalk: RAYWALK_HEAP must be a number of bytes from 0 to 4294967295, not '64k'\n" },
  { name: "a malformed ?fps=", query: { fps: "fast" }, status: 1,
    stderr: "raywalk: RAYWALK_FPS must be a number of frames per second from 0 to 1000 " +
            "(0: as fast as possible), not 'fast'\n" },
  { name: "?fps= beyond the limit", query: { fps: "1001" }, status: 1,
    stderr: "raywalk: RAYWALK_FPS must be a number of frames per second from 0 to 1000 " +
            "(0: as fast as possible), not '1001'\n" },
  // Every value reaches the program as its UTF-8 bytes, a NUL too: none is
  // cut to the low bytes of its characters ("35", "1000000", "1", "b") or at a NUL.
  ...["\u3133\u3135", "\u0131", "\u2462", "35\u0000junk"].map((fps) => ({
    name: `?fps=${JSON.stringify(fps)}`, query: { fps }, status: 1,
    stderr: "raywalk: RAYWALK_FPS must be a number of frames per second from 0 to 1000 " +
            `(0: as fast as possible), not '${fps.replace("\u0000", "\\x00")}'\n` })),
  { name: "?heap= of characters whose low bytes are digits",
    query: { heap: "\u3131\u3130\u3130\u3130\u3130\u3130\u3130" }, status: 1,
    stderr: "raywalk: RAYWALK_HEAP must be a number of bytes from 0 to 4294967295, not " +
            "'\u3131\u3130\u3130\u3130\u3130\u3130\u3130'\n" },
  { name: "?heap= cut at a NUL", query: { heap: "100000\u0000" }, status: 1,
    stderr: "raywalk: RAYWALK_HEAP must be a number of bytes from 0 to 4294967295, not " +
            "'100000\\x00'\n" },
  { name: "a malformed key script", query: { keys: "0 e0 48\n1 zz\n" }, status: 2,
    stderr: "raywalk: key script '?keys=' line 2: 'zz' is not a hexadecimal byte (00 to ff)\n" },
  { name: "a NUL in the key script", query: { keys: "0 e0 48\n1\u0000 01\n" }, status: 2,
    stderr: "raywalk: key script '?keys=' line 2: a NUL byte: a key script is text\n" },
  { name: "a malformed ?passes=", query: { keys: "", passes: "-1" }, status: 2,
    stderr: "raywalk: ?passes=: '-1' is not a number of passes (0 to 4294967295)\n" },
  // 2^64 - 1 once wrapped the end of the run to 0: past 2^32 - 1 is no pass number.
  { name: "?passes= past the largest pass number",
    query: { keys: "", passes: "18446744073709551615" }, status: 2,
    stderr: "raywalk: ?passes=: '18446744073709551615' is not a number of passes " +
            "(0 to 4294967295)\n" },
  { name: "a pass of the key script past the largest", query: { keys: "0 48\n4294967296 c8\n" },
    status: 2,
    stderr: "raywalk: key script '?keys=' line 2: '4294967296' is not a pass number (a decimal " +
            "number from 0 to 4294967295)\n" },
];

function assertShown(run, status, message) {
  assert.ok(run.consoleShown);
  assert.ok(run.output.includes(message.trim()), run.output);
  assert.equal(run.statusLine, `raywalk ended with exit status ${status}.`);
}

describe("start-up failures show their messages and statuses", () => {
  for (const failure of failures) {
    test(failure.name, async () => {
      const run = await session.run(support.withQuery(session.url, failure.query));
      assert.equal(run.result.status, failure.status);
      assert.equal(run.result.stderr, failure.stderr);
      assert.equal(run.result.stdout, "");
      assert.deepEqual(run.result.frames, []);
      assertShown(run, failure.status, failure.stderr);
    });
  }

  // Heaps too small for the tables (status 1), for the screen buffer (the
  // assertion stop, status 3) and for a texture (status 1, on standard output):
  // as raywalk-replay ends with the same RAYWALK_HEAP.
  for (const heap of ["100", "60000", "120000"]) {
    test(`?heap=${heap} ends as raywalk-replay ends`, async () => {
      const native = support.replay("", { env: { RAYWALK_HEAP: heap } });
      assert.notEqual(native.status, 0);
      const run = await session.run(support.withQuery(session.url, { heap }));
      assert.equal(run.result.status, native.status);
      assert.equal(run.result.stdout, native.stdout);
      assert.equal(run.result.stderr, native.stderr);
      assert.deepEqual(run.result.frames, []);
      assertShown(run, native.status, native.stderr + native.stdout);
    });
  }
});

// ------------------------------------------------------------ typed keys

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// A few frames of the walk.
const frames = (page) => support.framesPass(page, 4);

// Opens the page for typing, past the title picture (the program's handler is
// on once frames come). Frames are hashed only with hashes: "1".
async function openForTyping(query = {}) {
  const page = await session.open(support.withQuery(session.url, query));
  await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
  return page;
}

// Holds the key for several frames, then leaves several frames before the
// next key.
async function press(page, code) {
  await page.keyboard.down(code);
  await frames(page);
  await page.keyboard.up(code);
  await frames(page);
}

// The mean of the canvas's RGB values.
function brightness(page) {
  return page.evaluate(() => {
    const pixels = document.getElementById("canvas").getContext("2d")
        .getImageData(0, 0, 320, 200).data;
    let sum = 0;
    for (let i = 0; i < pixels.length; i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
    return sum / (320 * 200 * 3);
  });
}

// The key lines of a recording, its comments left out.
function keyLines(keys) {
  return keys.split("\n").filter((line) => line !== "" && !line.startsWith("#"));
}

function scriptBytes(keys) {
  return keyLines(keys).flatMap((line) => line.split(" ").slice(1));
}

describe("typed keys", () => {
  test("reach the program in set-1 order, and replayed natively give the same frames", async () => {
    const page = await openForTyping({ hashes: "1" });
    const before = await brightness(page);
    await press(page, "Equal");
    const lighter = await brightness(page);
    assert.ok(lighter > before, `= lightens the view (${before} -> ${lighter})`);
    await press(page, "Minus");
    assert.ok(await brightness(page) < lighter, "- darkens it again");
    for (const code of ["ArrowUp", "ArrowLeft", "NumpadAdd", "ArrowRight", "NumpadSubtract",
                        "ArrowDown", "KeyQ"]) {
      await press(page, code);
    }
    await page.keyboard.down("Escape");
    await frames(page);
    assert.equal(await page.$eval("#result", (element) => element.textContent), "",
                 "Esc ends the walk on its release");
    await page.keyboard.up("Escape");
    const run = await support.waitForResult(page);
    await page.close();

    assert.deepEqual(scriptBytes(run.keys), [
      "4e", "ce", "4a", "ca", "e0", "48", "e0", "c8", "e0", "4b", "e0", "cb", "4e", "ce",
      "e0", "4d", "e0", "cd", "4a", "ca", "e0", "50", "e0", "d0", "10", "90", "01", "81"]);
    // Esc shows the report on the console panel in the canvas's place.
    assert.equal(run.result.status, 0);
    assert.ok(run.consoleShown && !run.screenShown);
    assert.match(run.output, /^Memory: \d+k\nFrames: \d+\nFrame rate: +[\d.]+ f\/s\n/);
    assert.equal(run.statusLine, "raywalk ended with exit status 0.");

    const native = support.replay(run.keys);
    assert.equal(native.status, 0);
    assert.equal(support.withoutRate(native.stdout), support.withoutRate(run.result.stdout));
    assert.deepEqual(run.result.frames, native.frames);
  });

  test("a tap shorter than a frame acts once, as in the window", async () => {
    const page = await openForTyping();
    const before = await brightness(page);
    await page.keyboard.down("Equal");
    await page.keyboard.up("Equal");
    await frames(page);
    const after = await brightness(page);
    await press(page, "Escape");
    const run = await support.waitForResult(page);
    await page.close();
    assert.ok(after > before, `the tap lightens the view (${before} -> ${after})`);
    assert.deepEqual(scriptBytes(run.keys), ["4e", "ce", "01", "81"]);
    // Its make reaches one test alone, its release the next.
    const lines = keyLines(run.keys);
    assert.deepEqual(lines[0].split(" ").slice(1), ["4e"]);
  });

  test("a blur releases the held keys", async () => {
    const page = await openForTyping();
    await page.keyboard.down("ArrowUp");
    await page.keyboard.down("ArrowLeft");
    await frames(page);
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await frames(page);
    // The browser's own releases after the blur send nothing more.
    await page.keyboard.up("ArrowUp");
    await page.keyboard.up("ArrowLeft");
    await frames(page);
    await press(page, "Escape");
    const run = await support.waitForResult(page);
    await page.close();
    const bytes = scriptBytes(run.keys);
    assert.deepEqual(bytes.slice(0, 4), ["e0", "48", "e0", "4b"]);
    // Up's auto-repeat may come first; then both released at once, then Esc.
    assert.deepEqual(bytes.slice(-6), ["e0", "c8", "e0", "cb", "01", "81"]);
  });

  test("Esc held across a blur stays held: the walk ends on its release", async () => {
    const page = await openForTyping();
    await page.keyboard.down("Escape");
    await frames(page);
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await frames(page);
    assert.equal(await page.$eval("#result", (element) => element.textContent), "",
                 "the blur does not end the walk");
    await page.keyboard.up("Escape");
    const run = await support.waitForResult(page);
    await page.close();
    assert.deepEqual(scriptBytes(run.keys), ["01", "81"]);
  });

  test("the page does not scroll, and the browser's keys stay the browser's", async () => {
    const page = await openForTyping();
    const prevented = await page.evaluate(() => {
      const outcome = {};
      for (const [code, ctrl] of [["ArrowDown", false], ["Space", false], ["F5", false],
                                  ["F11", false], ["ControlLeft", true], ["KeyR", true],
                                  ["KeyZ", false]]) {
        const event = new KeyboardEvent("keydown", { code, ctrlKey: ctrl, bubbles: true,
                                                     cancelable: true });
        document.dispatchEvent(event);
        document.dispatchEvent(new KeyboardEvent("keyup", { code, bubbles: true }));
        outcome[(ctrl ? "Ctrl+" : "") + code] = event.defaultPrevented;
      }
      return outcome;
    });
    assert.deepEqual(prevented, { ArrowDown: true, Space: true, F5: false, F11: false,
                                  "Ctrl+ControlLeft": false, "Ctrl+KeyR": false, KeyZ: true });
    await press(page, "Escape");
    const run = await support.waitForResult(page);
    await page.close();
    // F5, F11 and Ctrl+R sent nothing to the program; Ctrl itself sent its bytes.
    assert.deepEqual(scriptBytes(run.keys),
                     ["e0", "50", "e0", "d0", "39", "b9", "1d", "9d", "2c", "ac", "01", "81"]);
  });
});

// ------------------------------------------------------------ Save as GIF

// Clicks "Save as GIF" on the panel of an ended walk, at SCALE when given
// (else at the size offered first), and returns the GIF's file name, its bytes
// and what the panel says of it.
async function saveGif(page, scale) {
  const downloads = await support.downloadsOf(page);
  assert.ok(await page.$eval("#gif", (element) => !element.hidden), "the panel offers a GIF");
  if (scale !== undefined) await page.select("#gif-scale", String(scale));
  await page.click("#gif");
  await page.waitForFunction(() => /^(Saved|The GIF could not)/.test(
      document.getElementById("gif-status").textContent), { timeout: 60000 });
  const statusText = await page.$eval("#gif-status", (element) => element.textContent);
  const names = await downloads.named(".gif");
  assert.equal(names.length, 1, statusText);
  const bytes = fs.readFileSync(path.join(downloads.dir, names[0]));
  downloads.remove();
  return { name: names[0], bytes, statusText };
}

// The page's GIF at SCALE against raywalk-replay --gif --gif-scale SCALE of
// the same walk: its size, and every frame's picture, rectangle and delay (the
// bytes may differ: another encoder, the same frames); at scale 1, every
// picture raywalk-replay's frame.
function assertGifOfWalk(gif, script, scale) {
  assert.match(gif.name, /^raywalk-\d{8}-\d{6}\.gif$/);
  const decoded = support.decodeGif(gif.bytes);
  const native = support.decodeGif(support.replayGif(script, { scale }));
  assert.equal(decoded.width, 320 * scale);
  assert.equal(decoded.height, scale === 1 ? 200 : 240 * scale);
  assert.equal(decoded.loops, 0, "loops for ever");
  if (scale === 1) assert.deepEqual(decoded.frames.map((frame) => frame.hash), support.replay(script).frames);
  assert.deepEqual(decoded.frames, native.frames);
  assert.match(gif.statusText, new RegExp(`^Saved ${gif.name}: ${decoded.frames.length} frames, \\d+ KiB\\.$`));
}

describe("Save as GIF", () => {
  test("a played walk, at 640 x 480 unless asked: raywalk-replay --gif-scale's frames, and at " +
       "1 raywalk-replay's own", async () => {
    const walk = walks[0];
    const page = await session.open(support.withQuery(session.url, { keys: walk.script }));
    await support.waitForResult(page);
    assertGifOfWalk(await saveGif(page), walk.script, 2);
    assertGifOfWalk(await saveGif(page, 1), walk.script, 1);
    await page.close();
  });

  test("a walked walk: the frames of the keys its handler got, at 5 (rows repeated 6 times " +
       "and 5)", async () => {
    const page = await openForTyping();
    for (const code of ["ArrowUp", "ArrowLeft", "Equal", "ArrowRight"]) await press(page, code);
    await press(page, "Escape");
    const run = await support.waitForResult(page);
    const gif = await saveGif(page, 5);
    await page.close();
    assertGifOfWalk(gif, run.keys, 5);
  });

  test("a walk whose GIF is longer than the encoder's buffer, given to the browser in parts", async () => {
    const script = "0 e0 4d\n200 e0 cd\n201 01 81\n"; // every frame turned: some 1.6 MB
    const page = await session.open(support.withQuery(session.url, { keys: script }));
    await support.waitForResult(page);
    const gif = await saveGif(page);
    await page.close();
    assert.ok(gif.bytes.length > 1 << 20, `${gif.bytes.length} bytes`);
    assertGifOfWalk(gif, script, 2);
  });

  test("says how far it has got, and Cancel drops it with nothing downloaded", async () => {
    const script = "0 48\n";
    const passes = 200000;
    const page = await session.open(support.withQuery(session.url, { keys: script, passes,
                                                                      hashes: "0" }));
    await support.waitForResult(page, 120000);
    const downloads = await support.downloadsOf(page);
    assert.ok(await page.$eval("#gif-cancel", (element) => element.hidden));
    await page.click("#gif");
    await page.waitForFunction(() => /^Making the GIF: frame \d+ of 200001 \(\d+ %/.test(
        document.getElementById("gif-status").textContent), { timeout: 60000 });
    assert.ok(await page.$eval("#gif", (element) => element.disabled));
    await page.click("#gif-cancel");
    assert.equal(await page.$eval("#gif-status", (element) => element.textContent),
                 "The GIF was cancelled.");
    assert.ok(await page.$eval("#gif-cancel", (element) => element.hidden));
    assert.ok(await page.$eval("#gif", (element) => !element.disabled));
    assert.deepEqual(fs.readdirSync(downloads.dir), []);
    downloads.remove();
  });

  test("is not offered after a start-up failure", async () => {
    const run = await session.open(support.withQuery(session.url, { heap: "100" }));
    await support.waitForResult(run);
    assert.ok(await run.$eval("#gif", (element) => element.hidden));
    await run.close();
  });
});

describe("the page around the program", () => {
  test("walks again after the end, hearing each key once", async () => {
    const page = await openForTyping({ hashes: "1" });
    await press(page, "Escape");
    const first = await support.waitForResult(page);
    assert.equal(first.result.status, 0);
    await page.click("#again");
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
    assert.equal(await page.$eval("#result", (element) => element.textContent), "");
    await press(page, "ArrowUp");
    await press(page, "Escape");
    const second = await support.waitForResult(page);
    await page.close();
    assert.equal(second.result.status, 0);
    assert.deepEqual(scriptBytes(second.keys), ["e0", "48", "e0", "c8", "01", "81"]);
    assert.deepEqual(second.result.frames, support.replay(second.keys).frames);
  });

  test("Alt+Enter fullscreens the picture's wrapper", async () => {
    const page = await openForTyping();
    await page.keyboard.down("AltLeft");
    await page.keyboard.press("Enter");
    await page.keyboard.up("AltLeft");
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => document.fullscreenElement.id), "screen");
    await press(page, "Escape");
    await support.waitForResult(page);
    await page.close();
  });

  test("F12 downloads the canvas's pixels as raywalk-0001.png", async () => {
    const page = await openForTyping({ hashes: "1" });
    const downloads = await support.downloadsOf(page);
    await press(page, "F12");
    const file = await downloads.file("raywalk-0001.png");
    await press(page, "Escape");
    const run = await support.waitForResult(page);
    await page.close();
    // The canvas held a frame of the walk: its hash is among the frames'.
    assert.ok(run.result.frames.includes(support.sha256(support.pngRows(file))));
    downloads.remove();
  });

  test("a hidden page pauses, its held keys released, and goes on where it was", async () => {
    const page = await openForTyping({ hashes: "1" });
    await page.keyboard.down("ArrowUp");
    await frames(page);
    const other = await session.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden, { timeout: 5000 });
    await pause(100);
    const hidden = await page.evaluate(() => window.raywalkFrames);
    await pause(500);
    assert.equal(await page.evaluate(() => window.raywalkFrames), hidden,
                 "no frame while hidden");
    await page.bringToFront();
    await other.close();
    await page.waitForFunction((count) => window.raywalkFrames > count, { timeout: 5000 }, hidden);
    await page.keyboard.up("ArrowUp");
    await press(page, "Escape");
    const run = await support.waitForResult(page);
    await page.close();
    // Up released as the page was hidden; its own release later sends nothing.
    assert.deepEqual(scriptBytes(run.keys), ["e0", "48", "e0", "c8", "01", "81"]);
    assert.deepEqual(run.result.frames, support.replay(run.keys).frames);
  });

  test("a page opened without the focus waits for a click", async () => {
    const other = await session.newPage();
    const page = await session.newPage();
    await other.bringToFront();
    await page.goto(session.url);
    assert.equal(await page.evaluate(() => document.hasFocus()), false);
    assert.ok(await page.$eval("#start", (element) => !element.hidden));
    await pause(300);
    assert.equal(await page.evaluate(() => window.raywalkFrames), undefined, "nothing runs yet");
    await page.bringToFront();
    await page.click("#start");
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
    await press(page, "Escape");
    assert.equal((await support.waitForResult(page)).result.status, 0);
    await page.close();
    await other.close();
  });
});

// ------------------------------------------------------------ the server

// One request to the page's server: its status, headers and the body as sent.
function request(url, { method = "GET", encoding } = {}) {
  return new Promise((resolve, reject) => {
    const headers = encoding === undefined ? {} : { "Accept-Encoding": encoding };
    http.request(url, { method, headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
    }).on("error", reject).end();
  });
}

const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (bytes) => bytes };

describe("the server", () => {
  const cases = [
    { accept: "gzip, deflate, br", coding: "br" },
    { accept: "gzip", coding: "gzip" },
    { accept: "br;q=0, gzip;q=0.8", coding: "gzip" },
    { accept: "identity", coding: "none" },
    { accept: undefined, coding: "none" },
  ];
  for (const { accept, coding } of cases) {
    test(`sends the page ${coding === "none" ? "as it is" : coding} for Accept-Encoding: ${accept}`,
         async () => {
      const page = fs.readFileSync(support.pagePath);
      const get = await request(session.url, { encoding: accept });
      assert.equal(get.status, 200);
      assert.equal(get.headers["content-encoding"], coding === "none" ? undefined : coding);
      assert.equal(get.headers.vary, "Accept-Encoding");
      assert.equal(Number(get.headers["content-length"]), get.body.length);
      assert.ok(decode[coding](get.body).equals(page));
      if (coding !== "none") assert.ok(get.body.length < 0.75 * page.length);
      // HEAD: the same head, no body.
      const head = await request(session.url, { method: "HEAD", encoding: accept });
      assert.equal(head.status, 200);
      assert.equal(head.headers["content-length"], get.headers["content-length"]);
      assert.equal(head.headers["content-encoding"], get.headers["content-encoding"]);
      assert.equal(head.body.length, 0);
    });
  }

  test("refuses other methods and other paths", async () => {
    const post = await request(session.url, { method: "POST" });
    assert.equal(post.status, 405);
    assert.equal(post.headers.allow, "GET, HEAD");
    assert.equal((await request(new URL("/favicon.ico", session.url))).status, 404);
  });

  test("the page carries its icon: nothing else is asked for", async () => {
    const page = await session.newPage();
    const asked = [];
    const errors = [];
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    page.on("request", (sent) => {
      const url = new URL(sent.url());
      if (url.protocol === "http:") asked.push(url.pathname);
    });
    await page.goto(support.withQuery(session.url, { keys: walks[2].script, passes: "7" }));
    const { result } = await support.waitForResult(page);
    const icon = await page.$eval("link[rel=icon]", (link) => link.href);
    await page.close();
    assert.equal(result.status, 0);
    assert.deepEqual(asked, ["/raywalk.html"]);
    assert.deepEqual(errors, [], "no request failed (a /favicon.ico)");
    const png = fs.readFileSync(path.join(path.dirname(support.dataDir), "packaging/icons/48x48/raywalk.png"));
    assert.equal(icon, "data:image/png;base64," + png.toString("base64"));
  });
});
