// workshop_keys.test.mjs: the workshop with the keyboard alone and with a game
// controller alone (navigator.getGamepads scripted): the grid's cursor, the
// tools at it making the same changes as the pointer makes, undo and redo,
// the viewpoint, the focus through the workshop's controls, and the
// controller handed to a walk from the workshop and back.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";
import * as workshop from "../test-support/workshop_support.mjs";
import { at, cellsOf, click, drag, nativeFrame, room, setWorld, viewHash } from "../test-support/workshop_support.mjs";

const session = support.useBrowser();
const openWorkshop = (query, options) => workshop.openWorkshop(session, query, options);

// The cursor as the line under the live view says it, or null while it is hidden.
async function cursorOf(page) {
  const text = await page.$eval("#ws-cursor", (line) => line.textContent);
  const found = /^Cell \((\d+), (\d+)\)/.exec(text);
  return found ? { column: Number(found[1]), row: Number(found[2]), text } : null;
}
const history = (page) => page.evaluate(() => {
  const { undo, redo } = window.raywalkWorkshop.history();
  return { undo, redo };
});

// The cursor moved to (COLUMN, ROW) with the arrows (and Ctrl+arrows), the
// first arrow showing it.
async function keysTo(page, column, row) {
  let now = await cursorOf(page);
  if (!now) {
    await page.keyboard.press("ArrowRight");
    now = await cursorOf(page);
  }
  const go = async (delta, less, more) => {
    for (let left = delta; left !== 0;) {
      const far = Math.abs(left) >= 8;
      if (far) await page.keyboard.down("Control");
      await page.keyboard.press(left < 0 ? less : more);
      if (far) await page.keyboard.up("Control");
      left -= Math.sign(left) * (far ? 8 : 1);
    }
  };
  await go(column - now.column, "ArrowLeft", "ArrowRight");
  await go(row - now.row, "ArrowUp", "ArrowDown");
  assert.deepEqual(await cursorOf(page).then((c) => [c.column, c.row]), [column, row]);
}
async function withKey(page, key, action) {
  await page.keyboard.down(key);
  await action();
  await page.keyboard.up(key);
}

// Two display frames: the controllers' state read at least once since.
const frames = (page) => page.evaluate(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(resolve));
}));
const pad = { a: 0, b: 1, x: 2, y: 3, leftShoulder: 4, rightShoulder: 5, leftTrigger: 6,
              rightTrigger: 7, back: 8, start: 9, up: 12, down: 13, left: 14, right: 15 };
// Controller 0 holding BUTTONS (names of `pad`) with AXES, from the next frame on.
async function hold(page, buttons = [], axes = [0, 0, 0, 0]) {
  const state = { buttons: [], axes: axes.map((value) => value / 32767) };
  for (const name of buttons) state.buttons[pad[name]] = 1;
  await page.evaluate((s) => window.setPad(0, s), state);
  await frames(page);
}
// BUTTON pressed and let go, with HELD held throughout.
async function tap(page, button, held = []) {
  await hold(page, [...held, button]);
  await hold(page, held);
}
async function padTo(page, column, row, held = []) {
  let now = await cursorOf(page);
  if (!now) {
    await tap(page, "right", held);
    now = await cursorOf(page);
  }
  for (let n = column - now.column; n !== 0; n -= Math.sign(n)) {
    await tap(page, n < 0 ? "left" : "right", held);
  }
  for (let n = row - now.row; n !== 0; n -= Math.sign(n)) await tap(page, n < 0 ? "up" : "down", held);
  assert.deepEqual(await cursorOf(page).then((c) => [c.column, c.row]), [column, row]);
}
async function openWithPad() {
  const page = await session.newPage({ viewport: { width: 1500, height: 1000 },
                                       beforeLoad: support.scriptedGamepads });
  await page.goto(session.url + "#make");
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
  await setWorld(page, room());
  await hold(page); // plugged in, nothing held
  return page;
}

// The edits both ways, from the same room: the cells and the history of each.
async function compare(made, byPointer) {
  const pointer = await openWorkshop();
  await setWorld(pointer, room());
  await byPointer(pointer);
  assert.deepEqual(await cellsOf(made), await cellsOf(pointer), "the same cells as by the pointer");
  assert.deepEqual(await history(made), await history(pointer), "and the same changes to undo");
  await pointer.close();
}

describe("the workshop by the keyboard", () => {
  test("paints cells, lines, strokes, rectangles and fills, one change each, as the pointer",
       async () => {
    const page = await openWorkshop();
    await setWorld(page, room());
    await page.focus("#ws-marks");
    await page.keyboard.press("2");
    await keysTo(page, 5, 5);
    await page.keyboard.press("Space"); // a cell
    await keysTo(page, 10, 5);
    await withKey(page, "Shift", () => page.keyboard.press("Space")); // a line on from (5, 5)
    await keysTo(page, 12, 8);
    await withKey(page, "Shift", async () => { // a stroke down to (12, 14)
      for (let n = 0; n < 6; ++n) await page.keyboard.press("ArrowDown");
    });
    await page.keyboard.press("3");
    await page.keyboard.press("r");
    await keysTo(page, 20, 20);
    await page.keyboard.press("Space"); // a rectangle's corners, one press each
    await keysTo(page, 24, 23);
    assert.match((await cursorOf(page)).text, /; a rectangle from \(20, 20\)$/);
    assert.equal(at(await cellsOf(page), 22, 22), 0, "nothing made before the second corner");
    await page.keyboard.press("Space");
    await keysTo(page, 40, 10);
    await withKey(page, "Space", () => keysTo(page, 42, 12)); // one dragged out with Space held
    await page.keyboard.press("4");
    await page.keyboard.press("h");
    await keysTo(page, 30, 30);
    await withKey(page, "Shift", async () => { // and one with Shift held
      for (let n = 0; n < 4; ++n) await page.keyboard.press("ArrowRight");
      for (let n = 0; n < 4; ++n) await page.keyboard.press("ArrowDown");
    });
    // Esc takes back a rectangle under way.
    await keysTo(page, 50, 50);
    await page.keyboard.press("Space");
    await keysTo(page, 54, 54);
    await page.keyboard.press("Escape");
    await page.keyboard.press("5");
    await page.keyboard.press("k");
    await keysTo(page, 32, 32);
    await page.keyboard.press("Enter"); // the hollow rectangle's inside
    const cells = await cellsOf(page);
    assert.equal(at(cells, 32, 32), 5);
    assert.equal(at(cells, 52, 52), 0, "the rectangle taken back");
    await withKey(page, "Control", async () => {
      await page.keyboard.press("z");
      await page.keyboard.press("z");
      await page.keyboard.press("y");
    });
    assert.deepEqual(await history(page), { undo: 6, redo: 1 });

    await compare(page, async (pointer) => {
      await pointer.keyboard.press("2");
      await click(pointer, 5, 5);
      await withKey(pointer, "Shift", () => click(pointer, 10, 5));
      await drag(pointer, [12, 8], [12, 14]);
      await pointer.keyboard.press("3");
      await pointer.keyboard.press("r");
      await drag(pointer, [20, 20], [24, 23]);
      await drag(pointer, [40, 10], [42, 12]);
      await pointer.keyboard.press("4");
      await pointer.keyboard.press("h");
      await drag(pointer, [30, 30], [34, 34]);
      await pointer.keyboard.press("5");
      await pointer.keyboard.press("k");
      await click(pointer, 32, 32);
      await withKey(pointer, "Control", async () => {
        await pointer.keyboard.press("z");
        await pointer.keyboard.press("z");
        await pointer.keyboard.press("y");
      });
    });
    await page.close();
  });

  test("reaches the map by Tab, keeps the cursor in sight and says what is under it, and " +
       "hides it when the pointer is used", async () => {
    const page = await openWorkshop();
    await setWorld(page, room());
    const label = await page.$eval("#ws-marks", (c) => [c.getAttribute("role"),
                                                         c.getAttribute("aria-label")]);
    assert.deepEqual(label, ["application", "The map, 64 by 64 cells: the arrow keys move the " +
                             "cursor, Space or Enter uses the tool there"]);
    await page.focus("#ws-palette button:last-child");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "ws-marks");
    assert.equal(await page.$eval("#ws-cursor", (line) => line.getAttribute("aria-live")),
                 "polite");
    assert.deepEqual(await cursorOf(page).then((c) => c.text),
                     "Cell (1, 1): open floor, the start, the viewpoint",
                     "shown by the keyboard's focus");
    await page.keyboard.press("ArrowLeft");
    assert.equal((await cursorOf(page)).text, "Cell (0, 1): texture 1, brick");
    await page.keyboard.press("9");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Space");
    assert.equal((await cursorOf(page)).text,
                 "Cell (1, 1): texture 9, window, the start, the viewpoint; cell (1, 1) holds " +
                 "0x09, but the start cell must be empty");

    // Zoomed in, the grid scrolls to the cursor wherever it goes.
    for (let n = 0; n < 11; ++n) await page.keyboard.press("+");
    const inSight = () => page.evaluate(() => {
      const box = document.getElementById("ws-grid-box");
      const zoom = document.getElementById("ws-grid").width / 64;
      const [, column, row] = /\((\d+), (\d+)\)/.exec(document.getElementById("ws-cursor").textContent);
      const x = column * zoom - box.scrollLeft, y = row * zoom - box.scrollTop;
      return zoom === 32 && x >= 0 && y >= 0 && x + zoom <= box.clientWidth &&
             y + zoom <= box.clientHeight;
    });
    for (const [column, row] of [[60, 58], [3, 62], [31, 2], [1, 1]]) {
      await keysTo(page, column, row);
      assert.ok(await inSight(), `cell (${column}, ${row}) in sight`);
    }
    // Space and Enter on a button press it, and paint nothing.
    await page.focus("#ws-undo");
    await page.keyboard.press("Space");
    assert.equal(at(await cellsOf(page), 1, 1), 0, "undone by the button");
    assert.deepEqual(await history(page), { undo: 0, redo: 1 });
    // The arrows take the focus back to the map (from the button, or from
    // none when the button, disabled, let it go).
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.activeElement.id), "ws-marks");
    // The pointer hides the cursor, which waits where the pointer went down.
    for (let n = 0; n < 11; ++n) await page.keyboard.press("-");
    await click(page, 20, 30);
    assert.equal(await cursorOf(page), null);
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowLeft");
    assert.equal((await cursorOf(page)).text, "Cell (20, 30): texture 9, window");
    await page.close();
  });

  // Each Tab stop outlined, by itself or by what holds it (the map's box, a
  // file button's label), from the first tool to the workshop's end.
  test("shows the focus at every Tab stop of the workshop", async () => {
    const page = await openWorkshop();
    await page.focus("[data-tool=paint]");
    await withKey(page, "Shift", () => page.keyboard.press("Tab"));
    const unseen = [];
    let stops = 0;
    for (; stops < 200; ++stops) {
      await page.keyboard.press("Tab");
      const stop = await page.evaluate(() => {
        const focused = document.activeElement;
        if (!document.getElementById("workshop").contains(focused)) return null;
        let seen = false;
        for (let e = focused, up = 0; e && up < 3 && !seen; e = e.parentElement, ++up) {
          const style = getComputedStyle(e);
          seen = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2;
        }
        return { what: focused.id || focused.textContent.trim().slice(0, 30) || focused.tagName,
                 seen };
      });
      if (!stop) break;
      if (!stop.seen) unseen.push(stop.what);
    }
    assert.ok(stops > 30, `${stops} stops`);
    assert.deepEqual(unseen, []);
    await page.close();
  });

  test("places the viewpoint at the cursor and turns it", async () => {
    const page = await openWorkshop();
    await setWorld(page, room());
    await page.keyboard.press("v");
    await page.focus("#ws-marks");
    await keysTo(page, 10, 20);
    await page.keyboard.press("Space");
    await withKey(page, "Shift", async () => { // carried a cell right
      await page.keyboard.press("ArrowRight");
    });
    await page.keyboard.press("]");
    const view = await page.evaluate(() => window.raywalkWorkshop.view());
    assert.deepEqual(view, { x: 736, y: 1312, angle: 40, darkness: 0 });
    await page.waitForFunction(() => /^From \(736, 1312\) facing 40 /.test(
        document.getElementById("ws-view-info").textContent));
    const text = await page.evaluate(() => window.raywalkWorkshop.mapText());
    assert.equal(await viewHash(page), nativeFrame(text, view, 0));
    await page.close();
  });
});

describe("the workshop by a game controller", () => {
  test("paints a cell, a line, a rectangle and a fill, undoes and redoes, as the pointer",
       async () => {
    const page = await openWithPad();
    await tap(page, "rightShoulder"); // texture 2
    await padTo(page, 5, 5);
    await tap(page, "a");
    await padTo(page, 5, 7);
    await hold(page, ["a"]); // held while the cursor moves: a stroke
    await padTo(page, 9, 7, ["a"]);
    await hold(page);
    await tap(page, "y"); // the rectangle
    await tap(page, "rightShoulder");
    await padTo(page, 20, 20);
    await hold(page, ["a"]);
    await padTo(page, 23, 22, ["a"]);
    await hold(page);
    await tap(page, "y"); // hollow
    await tap(page, "y"); // fill
    await tap(page, "rightShoulder");
    await tap(page, "rightShoulder");
    assert.deepEqual(await page.$$eval("[aria-pressed=true]", (chosen) =>
      chosen.map((button) => button.dataset.tool || "brush " + button.dataset.brush).sort()),
                     ["brush 5", "fill"]);
    await padTo(page, 21, 21);
    await tap(page, "a");
    assert.equal(at(await cellsOf(page), 21, 21), 5);
    await tap(page, "b");
    await tap(page, "b");
    await tap(page, "x");
    assert.deepEqual(await history(page), { undo: 3, redo: 1 });
    // Start and Back go through the controls as Tab and Shift+Tab, A presses
    // the one with the focus; B takes back a rectangle under way, and undoes
    // nothing.
    const focused = () => page.evaluate(() => document.activeElement.textContent);
    await tap(page, "start");
    await tap(page, "start");
    await tap(page, "start");
    await tap(page, "back");
    assert.equal(await focused(), "Rectangle");
    await tap(page, "a");
    assert.equal(await page.$eval("[data-tool=rect]", (b) => b.getAttribute("aria-pressed")),
                 "true");
    await padTo(page, 40, 40);
    await tap(page, "a");
    await padTo(page, 42, 41);
    await tap(page, "b");
    assert.deepEqual(await history(page), { undo: 3, redo: 1 });

    await compare(page, async (pointer) => {
      await pointer.keyboard.press("2");
      await click(pointer, 5, 5);
      await drag(pointer, [5, 7], [9, 7]);
      await pointer.keyboard.press("3");
      await pointer.keyboard.press("r");
      await drag(pointer, [20, 20], [23, 22]);
      await pointer.keyboard.press("5");
      await pointer.keyboard.press("k");
      await click(pointer, 21, 21);
      await pointer.click("#ws-undo");
      await pointer.click("#ws-undo");
      await pointer.click("#ws-redo");
    });
    await page.close();
  });

  test("moves the cursor by the walk's thresholds, and moves and turns the viewpoint",
       async () => {
    const page = await openWithPad();
    const stick = (x) => hold(page, [], [x, 0, 0, 0]);
    const columns = [];
    for (const x of [14000, 17000, 0, 17000, 13000, 11000, 17000, 0, -17000]) {
      await stick(x);
      columns.push((await cursorOf(page))?.column ?? null);
    }
    // Held past 16000, let go only back under 12000.
    assert.deepEqual(columns, [null, 2, 2, 3, 3, 3, 4, 4, 3]);
    await stick(0);
    const view = () => page.evaluate(() => window.raywalkWorkshop.view());
    const before = await view();
    await hold(page, ["rightTrigger"]);
    await hold(page, ["rightTrigger"]);
    await hold(page);
    const turned = await view();
    // Turned right, by as much as the trigger was held (less than half a turn).
    assert.ok(turned.angle > before.angle && turned.angle < 960, JSON.stringify(turned));
    await hold(page, [], [0, 0, 32767, 0]);
    await hold(page, [], [0, 0, 32767, 0]);
    await hold(page);
    const moved = await view();
    assert.ok(moved.x > before.x && moved.y === before.y, JSON.stringify(moved));
    await page.waitForFunction((x) => document.getElementById("ws-view-info").textContent
        .startsWith(`From (${x}, `), {}, moved.x);
    const text = await page.evaluate(() => window.raywalkWorkshop.mapText());
    assert.equal(await viewHash(page), nativeFrame(text, moved, 0));
    await page.close();
  });

  test("walks the world from its button and comes back, the controller driving each in turn",
       async () => {
    const page = await openWithPad();
    await tap(page, "start"); // the first control, Paint
    const focused = () => page.evaluate(() => document.activeElement.textContent);
    assert.equal(await focused(), "Paint");
    for (let n = 0; n < 20 && (await focused()) !== "Walk it"; ++n) await tap(page, "start");
    await tap(page, "a");
    await page.waitForFunction(() => window.raywalkFrames > 2, { timeout: 10000 });
    await tap(page, "up"); // the walk's: the Up arrow's bytes
    await tap(page, "start"); // the walk's Esc
    const { keys } = await support.waitForResult(page);
    assert.match(keys, /\be0 48\b[^]*\be0 c8\b/);
    await page.waitForFunction(() => !document.getElementById("workshop").hidden);
    await hold(page);
    await tap(page, "a"); // the workshop's again: a cell painted at the cursor
    const cursor = await cursorOf(page);
    assert.equal(at(await cellsOf(page), cursor.column, cursor.row), 1);
    await page.close();
  });
});
