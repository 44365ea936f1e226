// input.test.mjs: the page for every hand and every screen, in Debian's
// Chromium: the buttons on a touch screen, game controllers, the picture's
// size and whole-number scaling, the focus, and the settings panel.
import assert from "node:assert/strict";
import fs from "node:fs";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";

const session = support.useBrowser();

// A few frames of the walk.
const frames = (page) => support.framesPass(page, 4);

const phone = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };
const phoneLandscape = { ...phone, width: 844, height: 390 };

// Opens the page past the title picture (the program's handler is on once frames come).
async function openWalking({ viewport, query = {}, beforeLoad } = {}) {
  const page = await session.open(support.withQuery(session.url, query), { viewport, beforeLoad });
  await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
  return page;
}

// The bytes of a key script or recording (its comment lines left out).
function scriptBytes(keys) {
  return keys.split("\n").filter((line) => line !== "" && !line.startsWith("#"))
      .flatMap((line) => line.split(" ").slice(1));
}

// Ends the walk with Esc and returns its result; the keys replayed natively
// give the page's frames.
async function endWalk(page) {
  await page.keyboard.down("Escape");
  await frames(page);
  await page.keyboard.up("Escape");
  const run = await support.waitForResult(page);
  await page.close();
  return run;
}

// ------------------------------------------------------------ touch

// The buttons on the screen in the order of their commands (key_bindings.h),
// by the keys they stand for.
const labels = ["Up", "Down", "Left", "Right", "+", "\u2212", "Esc", "F12", "Fullscreen"];

// The middle of each button on the screen, by the key it stands for.
function buttonCentres(page) {
  return page.evaluate((keys) => Object.fromEntries(
      [...document.querySelectorAll("#controls button")].map((button) => {
        const box = button.getBoundingClientRect();
        return [keys[Number(button.dataset.command)],
                { x: box.x + box.width / 2, y: box.y + box.height / 2, width: box.width,
                  height: box.height, shown: box.width > 0 }];
      })), labels);
}

// CDP touch events on one session: each step is the fingers down after it,
// { id: button's label }. Fingers lifted end first (touchEnd names them),
// then new ones start (touchStart names all that are down), else they move.
async function toucher(page) {
  const session = await page.createCDPSession();
  const centres = await buttonCentres(page);
  let down = [];
  const send = (type, touchPoints) => session.send("Input.dispatchTouchEvent", { type, touchPoints });
  return async (steps) => {
    for (const fingers of steps) {
      const points = Object.entries(fingers).map(([id, label]) => (
        { id: Number(id), x: centres[label].x, y: centres[label].y }));
      const ids = new Set(points.map((point) => point.id));
      const wasDown = new Set(down.map((point) => point.id));
      const lifted = down.filter((point) => !ids.has(point.id));
      if (lifted.length > 0) await send("touchEnd", lifted);
      if (points.some((point) => !wasDown.has(point.id))) await send("touchStart", points);
      else if (points.length > 0) await send("touchMove", points);
      down = points;
      await frames(page);
    }
  };
}

// What each says it does to a screen reader, in the same order.
const names = ["Walk forward", "Walk back", "Turn left", "Turn right", "Lighten", "Darken", "Quit",
               "Screenshot", "Fullscreen"];

// The accessible names of the buttons on the screen, by the command of each.
async function buttonNames(page) {
  const named = {};
  for (const button of await page.$$("#controls button")) {
    const command = await button.evaluate((element) => Number(element.dataset.command));
    const node = await page.accessibility.snapshot({ root: button, interestingOnly: false });
    named[command] = node.name;
  }
  return Object.keys(named).sort().map((command) => named[command]);
}

describe("the buttons on a touch screen", () => {
  for (const [name, viewport] of [["portrait", phone], ["landscape", phoneLandscape]]) {
    test(`show on a phone in ${name}, each named, at least 48 CSS px, inside the screen`, async () => {
      const page = await openWalking({ viewport });
      const centres = await buttonCentres(page);
      const help = await page.$eval("#touch-help", (element) => element.offsetWidth > 0);
      const named = await buttonNames(page);
      await endWalk(page);
      assert.deepEqual(Object.keys(centres).sort(), [...labels].sort());
      assert.deepEqual(named, names, "each named for what it does");
      for (const [label, box] of Object.entries(centres)) {
        assert.ok(box.shown && box.width >= 48 && box.height >= 48, `${label}: ${box.width}`);
        assert.ok(box.x > 0 && box.x < viewport.width && box.y > 0 && box.y < viewport.height,
                  `${label} is on the screen`);
      }
      assert.ok(help, "the key help says what the buttons do");
    });
  }

  test("several fingers at once and a finger sliding between arrows give the keys' bytes", async () => {
    const page = await openWalking({ viewport: phone });
    const touch = await toucher(page);
    await touch([
      { 1: "Up" },                // walk
      { 1: "Up", 2: "+" },        // and lighten with the other thumb
      { 1: "Left", 2: "+" },      // slide from Up to Left: Up let go, Left held
      { 1: "Left", 2: "+", 3: "Right" },
      { 1: "Left", 3: "Right" },  // + let go
      {},
      { 4: "\u2212" }, {},
      { 5: "Esc" },               // Esc held: the walk goes on until it is let go
    ]);
    assert.equal(await page.$eval("#result", (element) => element.textContent), "");
    await touch([{}]);
    const run = await support.waitForResult(page);
    await page.close();
    assert.deepEqual(scriptBytes(run.keys), [
      "e0", "48", "4e", "e0", "c8", "e0", "4b", "e0", "4d", "ce", "e0", "cb", "e0", "cd",
      "4a", "ca", "01", "81"]);
    assert.equal(run.result.status, 0);
  });

  test("a touch walk replayed natively gives its frames", async () => {
    const page = await openWalking({ viewport: phone, query: { hashes: "1" } });
    await (await toucher(page))([{ 1: "Up" }, { 1: "Up", 2: "+" }, { 1: "Right" }, {}, { 3: "Esc" },
                                 {}]);
    const run = await support.waitForResult(page);
    await page.close();
    const native = support.replay(run.keys);
    assert.equal(native.status, 0);
    assert.deepEqual(run.result.frames, native.frames);
  });

  test("swipes and pinches on the page neither scroll, zoom nor go back", async () => {
    const page = await openWalking({ viewport: phone });
    await page.evaluate(() => { document.getElementById("settings").open = true; });
    const before = await page.evaluate(() => ({ length: history.length, href: location.href }));
    const session = await page.createCDPSession();
    const view = () => page.evaluate(() => ({ scrollX, scrollY, scale: visualViewport.scale }));
    const start = await view();
    const swipe = async (from, to, second) => {
      const points = (t) => {
        const at = { id: 1, x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t };
        return second ? [at, { id: 2, x: second.x - (to.x - from.x) * t,
                               y: second.y - (to.y - from.y) * t }] : [at];
      };
      await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(0) });
      for (let step = 1; step <= 10; step++) {
        await session.send("Input.dispatchTouchEvent", { type: "touchMove",
                                                         touchPoints: points(step / 10) });
        await page.evaluate(() => new Promise(requestAnimationFrame)); // a step a display frame
      }
      await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      await frames(page); // time for the browser to scroll or go back, were it to
    };
    await swipe({ x: 20, y: 150 }, { x: 370, y: 150 });   // sideways, from the edge: back
    await swipe({ x: 200, y: 250 }, { x: 200, y: 20 });   // up: a scroll
    await swipe({ x: 180, y: 140 }, { x: 120, y: 100 }, { x: 220, y: 160 }); // a pinch
    await session.detach();
    assert.deepEqual(await view(), start);
    assert.deepEqual(await page.evaluate(() => ({ length: history.length, href: location.href })),
                     before);
    const run = await endWalk(page);
    assert.equal(run.result.status, 0, "the walk went on");
  });

  test("the settings make them larger, smaller or hidden", async () => {
    const page = await openWalking({ viewport: phone });
    const sizes = {};
    for (const size of ["smaller", "larger", "hidden", "normal"]) {
      await page.select("#touch-size", size);
      sizes[size] = (await buttonCentres(page)).Up.width;
    }
    await page.evaluate(() => localStorage.clear());
    await endWalk(page);
    assert.equal(sizes.smaller, 48);
    assert.ok(sizes.normal > sizes.smaller && sizes.larger > sizes.normal, JSON.stringify(sizes));
    assert.equal(sizes.hidden, 0);
  });

  test("are not shown on a screen without touch, unless ?touch=1, nor for a played walk", async () => {
    const plain = await openWalking();
    assert.equal((await buttonCentres(plain)).Up.shown, false);
    await endWalk(plain);
    const asked = await openWalking({ query: { touch: "1" } });
    assert.equal((await buttonCentres(asked)).Up.shown, true);
    await endWalk(asked);
    // A played walk hears none of them.
    const played = await openWalking({ viewport: phone,
                                       query: { keys: "0 e0 48\n", passes: "100000", fps: "35" } });
    assert.equal((await buttonCentres(played)).Up.shown, false);
    await played.close();
  });
});

// ------------------------------------------------------------ game controllers

// The window's controller cases (tests/window/input_test.cpp): the standard
// layout's button or axis for each, and the bytes the window sends for them.
const standard = { a: 0, y: 3, leftShoulder: 4, rightShoulder: 5, leftTrigger: 6, rightTrigger: 7,
                   back: 8, start: 9, up: 12, down: 13, left: 14, right: 15 };
const padCases = [
  { what: "d-pad up", button: standard.up, bytes: ["e0", "48", "e0", "c8"] },
  { what: "d-pad down", button: standard.down, bytes: ["e0", "50", "e0", "d0"] },
  { what: "d-pad left", button: standard.left, bytes: ["e0", "4b", "e0", "cb"] },
  { what: "d-pad right", button: standard.right, bytes: ["e0", "4d", "e0", "cd"] },
  { what: "stick up", axis: 1, value: -32768, bytes: ["e0", "48", "e0", "c8"] },
  { what: "stick down", axis: 1, value: 32767, bytes: ["e0", "50", "e0", "d0"] },
  { what: "stick left", axis: 0, value: -20000, bytes: ["e0", "4b", "e0", "cb"] },
  { what: "stick right", axis: 0, value: 20000, bytes: ["e0", "4d", "e0", "cd"] },
  { what: "right shoulder", button: standard.rightShoulder, bytes: ["4e", "ce"] },
  { what: "left shoulder", button: standard.leftShoulder, bytes: ["4a", "ca"] },
  { what: "right trigger", button: standard.rightTrigger, bytes: ["4e", "ce"] },
  { what: "left trigger", button: standard.leftTrigger, bytes: ["4a", "ca"] },
  { what: "back", button: standard.back, bytes: ["01", "81"], quits: true },
  { what: "start", button: standard.start, bytes: ["01", "81"], quits: true },
  { what: "Y", button: standard.y, bytes: ["58", "d8"] },
  { what: "A: nothing", button: standard.a, bytes: [] },
  { what: "stick in the dead zone", axis: 0, value: 10000, bytes: [] },
  { what: "right stick: nothing", axis: 2, value: 32767, bytes: [] },
];

async function setPad(page, index, state) {
  await page.evaluate((i, s) => window.setPad(i, s), index, state);
  await frames(page);
}
const axes = (axis, value) => {
  const all = [0, 0, 0, 0];
  all[axis] = value / 32767;
  return { axes: all };
};
const buttons = (button, value = 1) => {
  const all = [];
  all[button] = value;
  return { buttons: all };
};

describe("game controllers", () => {
  for (const c of padCases) {
    test(`${c.what}: the window's bytes`, async () => {
      const page = await openWalking({ beforeLoad: support.scriptedGamepads });
      await setPad(page, 0, {});
      await setPad(page, 0, c.button !== undefined ? buttons(c.button) : axes(c.axis, c.value));
      await setPad(page, 0, {});
      if (c.quits) {
        const run = await support.waitForResult(page);
        await page.close();
        assert.deepEqual(scriptBytes(run.keys), c.bytes);
        return;
      }
      const run = await endWalk(page);
      assert.deepEqual(scriptBytes(run.keys), [...c.bytes, "01", "81"]);
    });
  }

  test("a stick is let go only back inside the dead zone, as in the window", async () => {
    const page = await openWalking({ beforeLoad: support.scriptedGamepads });
    for (const value of [0, 14000, 17000, 13000, 11000, -17000, 17000, 0]) {
      await setPad(page, 0, axes(0, value));
    }
    const run = await endWalk(page);
    assert.deepEqual(scriptBytes(run.keys), [
      "e0", "4d", "e0", "cd", "e0", "4b", "e0", "cb", "e0", "4d", "e0", "cd", "01", "81"]);
  });

  test("plugged in while the page runs, counted with the keys, let go when unplugged", async () => {
    const page = await openWalking({ beforeLoad: support.scriptedGamepads });
    await page.keyboard.down("ArrowUp");
    await frames(page);
    await setPad(page, 1, buttons(standard.up)); // plugged in with the d-pad's up held
    await page.keyboard.up("ArrowUp");           // the d-pad still holds Up
    await frames(page);
    await setPad(page, 1, {});                   // its last holder lets go
    await setPad(page, 1, buttons(standard.rightShoulder));
    await setPad(page, 1, null);                 // unplugged while holding +
    const run = await endWalk(page);
    assert.deepEqual(scriptBytes(run.keys),
                     ["e0", "48", "e0", "48", "e0", "c8", "4e", "ce", "01", "81"]);
  });
});

// ------------------------------------------------------------ the picture

function pictureBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById("canvas").getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height,
             viewWidth: document.documentElement.clientWidth, viewHeight: innerHeight };
  });
}

describe("the picture as large as the screen", () => {
  for (const deviceScaleFactor of [1, 2]) {
    test(`at 1920 x 1080, device pixel ratio ${deviceScaleFactor}: the largest 4:3 that fits`,
         async () => {
      const page = await openWalking({ viewport: { width: 1920, height: 1080, deviceScaleFactor } });
      const box = await pictureBox(page);
      await endWalk(page);
      assert.ok(box.width > 1200, `${box.width} CSS px wide`);
      assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `${box.width} x ${box.height}`);
      assert.ok(box.y + box.height <= box.viewHeight && box.height >= box.viewHeight - 40,
                `${box.height} of ${box.viewHeight} CSS px high`);
    });
  }

  test("Fullscreen on the screen or beside Alt+Enter fills the screen with the picture", async () => {
    const page = await openWalking({ viewport: phoneLandscape });
    await (await toucher(page))([{ 1: "Fullscreen" }, {}]);
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => document.fullscreenElement.id), "screen");
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
    await page.click("#fullscreen"); // the key help's button, beside Alt+Enter
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    const run = await endWalk(page);
    assert.deepEqual(scriptBytes(run.keys), ["01", "81"], "fullscreen sends no bytes");
  });

  // Each frame pixel an exact block of 5k x 6k device pixels: the screenshot's
  // blocks each one colour, the canvas's pixel's.
  test("whole-number scaling: every pixel the same block of device pixels", async () => {
    const page = await openWalking({
      viewport: { width: 1920, height: 1080, deviceScaleFactor: 2 }, query: { fps: "0" } });
    await page.click("#settings summary");
    await page.click("#integer-scale");
    await page.keyboard.press("Equal"); // a view with detail in it
    await page.keyboard.press("Equal");
    await page.evaluate(() => window.scrollTo(0, 0));
    const box = await pictureBox(page);
    // k = 1 fits 3840 x 2160 device pixels, k = 2 does not: 1600 x 1200 device pixels.
    assert.deepEqual([box.width, box.height], [800, 600]);
    const dir = support.temporaryDirectory();
    const file = `${dir}/shot.png`;
    const canvasPixels = await page.evaluate(async () => {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      return Array.from(document.getElementById("canvas").getContext("2d")
          .getImageData(0, 0, 320, 200).data);
    });
    await page.screenshot({ path: file });
    await page.click("#integer-scale"); // off again, and off in the storage
    const whole = await pictureBox(page);
    await endWalk(page);
    const shot = support.pngRows(file);
    const stride = 3840 * 3;
    let mismatches = 0;
    const left = Math.round(box.x * 2);
    const top = Math.round(box.y * 2);
    for (let y = 0; y < 1200; y++) {
      for (let x = 0; x < 1600; x++) {
        const source = (Math.floor(y / 6) * 320 + Math.floor(x / 5)) * 4;
        const at = (top + y) * stride + (left + x) * 3;
        for (let c = 0; c < 3; c++) {
          if (shot[at + c] !== canvasPixels[source + c]) mismatches++;
        }
      }
    }
    assert.equal(mismatches, 0);
    assert.ok(whole.width > 1200, "without it the picture fills the screen again");
  });

  test("whole-number scaling where not even 1600 x 1200 device pixels fit: the picture as without it",
       async () => {
    const page = await openWalking({ viewport: { width: 1280, height: 800, deviceScaleFactor: 1 } });
    const before = await pictureBox(page);
    await page.click("#settings summary");
    await page.click("#integer-scale");
    const after = await pictureBox(page);
    await page.click("#integer-scale");
    await endWalk(page);
    assert.deepEqual([after.width, after.height], [before.width, before.height]);
  });
});

// ------------------------------------------------------------ a page anyone can use

describe("a page anyone can use", () => {
  test("the canvas is named, the page has a heading, Tab moves the focus and not the view",
       async () => {
    const page = await openWalking();
    const names = await page.evaluate(() => ({
      role: document.getElementById("canvas").getAttribute("role"),
      label: document.getElementById("canvas").getAttribute("aria-label"),
      heading: document.querySelector("h1")?.textContent,
    }));
    // The walk's keys go to the picture: an application of its own for a screen reader.
    assert.equal(names.role, "application");
    assert.ok(names.label && names.label.length > 0);
    assert.equal(names.heading, "raywalk");
    const focusBefore = await page.evaluate(() => document.activeElement.tagName);
    await page.keyboard.press("Tab");
    const focusAfter = await page.evaluate(() => document.activeElement.tagName);
    await page.evaluate(() => document.activeElement.blur());
    const run = await endWalk(page);
    assert.equal(focusBefore, "CANVAS", "the walk has the focus");
    assert.notEqual(focusAfter, "CANVAS", "Tab moved the focus");
    assert.deepEqual(scriptBytes(run.keys), ["01", "81"], "the program heard no Tab");
  });

  test("after a walk \"Walk again\" has the focus, and Enter walks again", async () => {
    const page = await openWalking();
    await page.keyboard.down("Escape");
    await frames(page);
    await page.keyboard.up("Escape");
    await support.waitForResult(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), "again");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
    const run = await endWalk(page);
    assert.equal(run.result.status, 0);
  });

  test("\"Press + or = to see further\" shows until + is first pressed", async () => {
    const page = await openWalking();
    const hint = () => page.$eval("#hint", (element) => element.hidden ? null : element.textContent);
    const first = await hint();
    await page.keyboard.press("ArrowUp");
    await frames(page);
    const afterUp = await hint();
    await page.keyboard.press("Equal");
    await frames(page);
    const afterPlus = await hint();
    await endWalk(page);
    assert.equal(first, "Press + or = to see further");
    assert.equal(afterUp, first);
    assert.equal(afterPlus, null);
  });
});

// ------------------------------------------------------------ the settings panel

// The keys a row of the panel shows, by their KeyboardEvent.code.
function panelKeys(page, command) {
  return page.$$eval(`#key-settings tr[data-command="${command}"] .key`,
                     (items) => items.map((item) => item.dataset.key));
}

describe("the settings panel", () => {
  test("keys set in the panel survive a reload and walk", async () => {
    const page = await openWalking();
    await page.evaluate(() => localStorage.clear());
    await page.click("#settings summary");
    assert.deepEqual(await panelKeys(page, "up"), ["ArrowUp", "KeyW", "Numpad8"]);
    await page.click('#key-settings tr[data-command="up"] button.add');
    await page.keyboard.press("KeyI");
    await page.click('#key-settings tr[data-command="lighter"] button.add');
    await page.keyboard.press("KeyW"); // taken from up
    await page.click('#key-settings tr[data-command="screenshot"] button.add');
    await page.keyboard.down("AltLeft");
    await page.keyboard.press("KeyP");
    await page.keyboard.up("AltLeft");
    const shown = await page.$eval('#key-settings tr[data-command="up"]', (row) => row.textContent);
    await page.reload();
    if (await page.$eval("#start", (element) => !element.hidden)) await page.click("#start");
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
    const after = {
      up: await panelKeys(page, "up"),
      lighter: await panelKeys(page, "lighter"),
      screenshot: await panelKeys(page, "screenshot"),
    };
    const help = await page.$eval("#keys-help", (element) => element.innerText);
    await page.focus("body");
    for (const code of ["KeyI", "KeyW", "ArrowUp"]) {
      await page.keyboard.down(code);
      await frames(page);
      await page.keyboard.up(code);
      await frames(page);
    }
    await page.evaluate(() => localStorage.clear());
    const run = await endWalk(page);
    assert.match(shown, /I/);
    assert.match(help, /^↑ I keypad 8 walk, .* keypad \+ = W lighten, .* F12 Alt\+P screenshot, /,
                 "the key help shows the keys set");
    assert.deepEqual(after.up, ["ArrowUp", "KeyI", "Numpad8"]);
    assert.deepEqual(after.lighter, ["NumpadAdd", "Equal", "KeyW"]);
    assert.deepEqual(after.screenshot, ["F12", "Alt+KeyP"]);
    assert.deepEqual(scriptBytes(run.keys),
                     ["e0", "48", "e0", "c8", "4e", "ce", "e0", "48", "e0", "c8", "01", "81"]);
  });

  // X is the map panel's key until the settings give it a command: then the
  // key help says what it does, and it does that and never opens the panel.
  for (const c of [{ command: "up", what: " walk," }, { command: "screenshot", what: " screenshot," }]) {
    test(`X given to ${c.command}: the key help says so, and X does it`, async () => {
      const page = await openWalking();
      await page.evaluate(() => localStorage.clear());
      const helpBefore = await page.$eval("#keys-help", (element) => element.innerText);
      await page.click("#settings summary");
      await page.click(`#key-settings tr[data-command="${c.command}"] button.add`);
      await page.keyboard.press("KeyX");
      const help = await page.$eval("#keys-help", (element) => element.innerText);
      const downloads = await support.downloadsOf(page);
      await page.focus("body");
      await page.keyboard.down("KeyX");
      await frames(page);
      await page.keyboard.up("KeyX");
      await frames(page);
      const panelShown = await page.$eval("#rays", (element) => !element.hidden);
      await page.evaluate(() => localStorage.clear());
      const run = await endWalk(page);
      if (c.command === "screenshot") await downloads.file("raywalk-0001.png");
      const shots = fs.readdirSync(downloads.dir);
      downloads.remove();
      assert.match(helpBefore, /X the map and its rays/);
      assert.doesNotMatch(help, /the map and its rays/);
      const keysOfCommand = help.slice(help.lastIndexOf(",", help.indexOf(c.what) - 1) + 1,
                                       help.indexOf(c.what));
      assert.match(keysOfCommand, /\bX\b/, `the key help: ${help}`);
      assert.equal(panelShown, false);
      const bytes = scriptBytes(run.keys);
      if (c.command === "up") {
        assert.deepEqual(bytes, ["e0", "48", "e0", "c8", "01", "81"], "X walks as Up does");
        assert.deepEqual(shots, []);
      } else {
        assert.deepEqual(bytes, ["2d", "ad", "01", "81"], "X sends its bytes, as F12 does");
        assert.deepEqual(shots, ["raywalk-0001.png"]);
      }
    });
  }

  test("a browser's key is refused, a command keeps its last key, Default keys restores", async () => {
    const page = await openWalking();
    await page.evaluate(() => localStorage.clear());
    await page.click("#settings summary");
    await page.click('#key-settings tr[data-command="quit"] button.add');
    await page.keyboard.press("F5");
    const refused = await page.$eval("#settings-message", (element) => element.textContent);
    const removable = await page.$$eval('#key-settings tr[data-command="quit"] .key button',
                                        (buttons) => buttons.map((button) => button.disabled));
    await page.click('#key-settings tr[data-command="down"] .key button'); // Down removed
    const down = await panelKeys(page, "down");
    await page.click("#keys-reset");
    const reset = await panelKeys(page, "down");
    const stored = await page.evaluate(() => localStorage.getItem("raywalk.keys"));
    const help = await page.$eval("#keys-help", (element) => element.innerText);
    await endWalk(page);
    assert.match(refused, /F5 is the browser's/);
    assert.deepEqual(removable, [true], "Esc, quit's only key, cannot be removed");
    assert.deepEqual(down, ["KeyS", "Numpad2"]);
    assert.deepEqual(reset, ["ArrowDown", "KeyS", "Numpad2"]);
    assert.equal(stored, null, "the defaults are not stored");
    assert.match(help, /^↑ ↓ walk, ← → turn, = \/ - \(or keypad \+ \/ −\)/);
  });
});
