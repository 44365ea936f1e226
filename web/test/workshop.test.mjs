// workshop.test.mjs: the page's world workshop (raywalk.html#make): painting
// with the mouse and by touch, the live view against raywalk-map frame, the
// map's problems, a walk of the edited world, the world kept over a reload,
// and pictures of one's own against raywalk-assets.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { encode } from "fast-png";
import * as support from "../test-support/support.mjs";
import * as workshop from "../test-support/workshop_support.mjs";
import { at, cellPoint, cellsOf, click, drag, drawnAfter, kSide, mapTool, nativeFrame, room, setWorld,
         viewHash } from "../test-support/workshop_support.mjs";

const assetsTool = path.join(path.dirname(support.replayPath), "raywalk-assets");
const session = support.useBrowser();
const openWorkshop = (query, options) => workshop.openWorkshop(session, query, options);

describe("the workshop", () => {
  test("paints strokes, lines, rectangles and fills, and undoes and redoes each", async () => {
    const page = await openWorkshop();
    await setWorld(page, room());
    await page.keyboard.press("2");
    await drag(page, [5, 5], [10, 5]); // a stroke
    await page.keyboard.down("Shift");
    await click(page, 10, 9); // a line on from the stroke's last cell
    await page.keyboard.up("Shift");
    await page.keyboard.press("3");
    await page.keyboard.press("r");
    await drag(page, [20, 20], [24, 23]);
    await page.keyboard.press("4");
    await page.keyboard.press("h");
    await drag(page, [30, 30], [34, 34]);
    await page.keyboard.press("5");
    await page.keyboard.press("k");
    await click(page, 32, 32); // the hollow rectangle's inside, and no more
    let cells = await cellsOf(page);
    for (let c = 5; c <= 10; ++c) assert.equal(at(cells, c, 5), 2, `stroke at (${c}, 5)`);
    for (let r = 6; r <= 9; ++r) assert.equal(at(cells, 10, r), 2, `line at (10, ${r})`);
    assert.equal(at(cells, 11, 5), 0);
    for (let r = 20; r <= 23; ++r) {
      for (let c = 20; c <= 24; ++c) assert.equal(at(cells, c, r), 3, `rectangle at (${c}, ${r})`);
    }
    assert.equal(at(cells, 25, 20), 0);
    for (let r = 30; r <= 34; ++r) {
      for (let c = 30; c <= 34; ++c) {
        const edge = r === 30 || r === 34 || c === 30 || c === 34;
        assert.equal(at(cells, c, r), edge ? 4 : 5, `hollow rectangle and fill at (${c}, ${r})`);
      }
    }
    assert.equal(at(cells, 35, 35), 0, "the fill stays inside");

    await page.keyboard.down("Control");
    await page.keyboard.press("z"); // the fill
    await page.keyboard.up("Control");
    await page.click("#ws-undo"); // the hollow rectangle
    cells = await cellsOf(page);
    assert.equal(at(cells, 30, 30), 0);
    assert.equal(at(cells, 32, 32), 0);
    assert.equal(at(cells, 20, 20), 3, "what came before stays");
    await page.keyboard.down("Control");
    await page.keyboard.press("y"); // the hollow rectangle again
    await page.keyboard.up("Control");
    cells = await cellsOf(page);
    assert.equal(at(cells, 30, 30), 4);
    assert.equal(at(cells, 32, 32), 0);
    for (let n = 0; n < 4; ++n) await page.click("#ws-undo");
    assert.deepEqual(await cellsOf(page), room(), "every edit undone");
    await page.close();
  });

  test("\"Make a world\" ends the walk under way and opens the workshop, from disk too",
       async () => {
    for (const base of [session.url, support.fileUrl]) {
      const page = await session.open(base);
      await page.waitForFunction(() => window.raywalkFrames > 2, { timeout: 10000 });
      await page.click("#make");
      await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
      assert.deepEqual(await page.evaluate(() => ({
        walkEnded: document.getElementById("result").textContent !== "",
        screen: !document.getElementById("screen").hidden,
        address: window.location.hash,
        verdict: document.getElementById("ws-verdict").textContent,
      })), { walkEnded: true, screen: false, address: "#make",
             verdict: "This world can be walked." }, base);
      await page.close();
    }
  });

  test("paints by touch", async () => {
    const page = await openWorkshop({}, { touch: true });
    await setWorld(page, room());
    await page.keyboard.press("6");
    const a = await cellPoint(page, 40, 10);
    const b = await cellPoint(page, 40, 16);
    await page.touchscreen.touchStart(a.x, a.y);
    await page.touchscreen.touchMove(b.x, (a.y + b.y) / 2);
    await page.touchscreen.touchMove(b.x, b.y);
    await page.touchscreen.touchEnd();
    const cells = await cellsOf(page);
    for (let r = 10; r <= 16; ++r) assert.equal(at(cells, 40, r), 6, `touched at (40, ${r})`);
    await page.close();
  });

  // Two fingers (Input.dispatchTouchEvent, a touch point each) pan and zoom
  // the grid; the second takes back what the first began, so that a pinch
  // paints nothing, whatever the tool.
  test("pans and zooms by pinching with two fingers, which never paint", async () => {
    const page = await openWorkshop({}, { touch: true });
    await setWorld(page, room());
    await page.keyboard.press("6");
    const grid = () => page.evaluate(() => {
      const box = document.getElementById("ws-marks").getBoundingClientRect();
      return { zoom: document.getElementById("ws-grid").width / 64, left: box.left, top: box.top };
    });
    const undoable = () => page.$eval("#ws-undo", (button) => !button.disabled);
    const a = await cellPoint(page, 20, 20);
    const b = await cellPoint(page, 20, 24);
    const c = await cellPoint(page, 30, 24);
    const first = await page.touchscreen.touchStart(a.x, a.y);
    await first.move(b.x, (a.y + b.y) / 2);
    await first.move(b.x, b.y);
    // A move reaches the page with the next display frame.
    await page.waitForFunction(() => window.raywalkWorkshop.cells()[20 + 24 * 64] === 6);
    let cells = await cellsOf(page);
    for (let r = 20; r <= 24; ++r) assert.equal(at(cells, 20, r), 6, `painted at (20, ${r})`);
    const second = await page.touchscreen.touchStart(c.x, c.y);
    assert.deepEqual(await cellsOf(page), room(), "the second finger takes the stroke back");
    // Spread from 10 cells apart to 20, the middle moved by (-30, -20).
    const middle = { x: (b.x + c.x) / 2, y: b.y };
    const before = await grid();
    const under = { column: (middle.x - before.left) / before.zoom,
                    row: (middle.y - before.top) / before.zoom };
    for (let step = 1; step <= 5; ++step) {
      const half = 50 + 10 * step, dx = -6 * step, dy = -4 * step;
      await first.move(middle.x - half + dx, middle.y + dy);
      await second.move(middle.x + half + dx, middle.y + dy);
    }
    await first.end();
    await second.end();
    const zoomed = await grid();
    assert.equal(zoomed.zoom, 2 * before.zoom);
    const now = { x: middle.x - 30, y: middle.y - 20 };
    assert.ok(Math.abs((now.x - zoomed.left) / zoomed.zoom - under.column) < 0.25 &&
              Math.abs((now.y - zoomed.top) / zoomed.zoom - under.row) < 0.25,
              `the cell under the fingers stays there: ${JSON.stringify({ under, zoomed })}`);
    assert.deepEqual(await cellsOf(page), room(), "nothing painted");
    assert.equal(await undoable(), false, "and nothing to undo");

    // A pinch begun with the rectangle or the fill tool paints nothing either
    // (the fingers within the grid's box, scrolled as it now is).
    const p = await page.$eval("#ws-grid-box", (box) => {
      const r = box.getBoundingClientRect();
      return { x: r.left + 100, y: r.top + 100 };
    });
    for (const key of ["r", "k"]) {
      await page.keyboard.press(key);
      const one = await page.touchscreen.touchStart(p.x, p.y);
      await one.move(p.x + 40, p.y + 40);
      const two = await page.touchscreen.touchStart(p.x + 100, p.y);
      await two.move(p.x + 120, p.y);
      await one.end();
      await two.end();
      assert.deepEqual(await cellsOf(page), room(), key);
      assert.equal(await undoable(), false, key);
    }
    // One finger fills again once the pinch is over: the room's whole floor.
    await page.touchscreen.tap(p.x, p.y);
    cells = await cellsOf(page);
    assert.equal(at(cells, 1, 1), 6);
    assert.equal(at(cells, 62, 62), 6);
    await page.close();
  });

  test("shows the engine's frame, as raywalk-map frame draws it, after every edit", async () => {
    const page = await openWorkshop();
    const maze = await page.evaluate(() => window.raywalkWorkshop.mazeCells(7));
    const cases = [
      { name: "the default world from the start", cells: null, view: { x: 96, y: 96, angle: 0 },
        darkness: 0 },
      { name: "a maze, turned and darkened", cells: maze, view: { x: 160, y: 96, angle: 300 },
        darkness: 3 },
      { name: "a room, facing a corner", cells: room(), view: { x: 2000, y: 1000, angle: 1700 },
        darkness: 0 },
    ];
    for (const c of cases) {
      if (c.cells) await setWorld(page, c.cells, c.view, c.darkness);
      const text = await page.evaluate(() => window.raywalkWorkshop.mapText());
      assert.equal(await viewHash(page), nativeFrame(text, c.view, c.darkness), c.name);
    }
    // An edit in sight redraws the view: a wall painted before the viewpoint.
    await setWorld(page, room(), { x: 2000, y: 1000, angle: 0 });
    const before = await viewHash(page);
    await page.keyboard.press("7");
    await drawnAfter(page, () => click(page, 34, 15));
    const edited = await page.evaluate(() => window.raywalkWorkshop.mapText());
    const after = await viewHash(page);
    assert.notEqual(after, before);
    assert.equal(after, nativeFrame(edited, { x: 2000, y: 1000, angle: 0 }, 0));
    // The viewpoint placed with its tool and turned with the keys.
    await page.keyboard.press("v");
    await drawnAfter(page, () => click(page, 10, 20));
    await drawnAfter(page, () => page.keyboard.press("]"));
    const view = await page.evaluate(() => window.raywalkWorkshop.view());
    assert.deepEqual(view, { x: 672, y: 1312, angle: 40, darkness: 0 });
    assert.equal(await viewHash(page), nativeFrame(edited, view, 0));
    await page.close();
  });

  test("lists the map's problems as they come and go, and will not walk a world with any",
       async () => {
    const page = await openWorkshop();
    await setWorld(page, room());
    const state = () => page.evaluate(() => ({
      problems: Array.from(document.querySelectorAll("#ws-problems button"), (b) => b.textContent),
      verdict: document.getElementById("ws-verdict").textContent,
      walkable: !document.getElementById("ws-walk").disabled,
    }));
    assert.deepEqual(await state(), { problems: [], verdict: "This world can be walked.",
                                      walkable: true });
    await page.keyboard.press("0");
    await click(page, 0, 10); // an open border cell
    await page.keyboard.press("9");
    await click(page, 1, 1); // a solid start
    let now = await state();
    assert.deepEqual(now.problems, ["cell (0, 10) holds 0x00, but every outer cell must be solid",
                                    "cell (1, 1) holds 0x09, but the start cell must be empty"]);
    assert.equal(now.verdict, "This world cannot be walked: 2 problems (below) must be mended.");
    assert.equal(now.walkable, false);
    await page.click("#ws-problems button");
    await page.keyboard.press("1");
    await click(page, 0, 10);
    await page.keyboard.press("0");
    await click(page, 1, 1);
    // A closed room of its own: a warning, and the world can still be walked.
    await page.keyboard.press("2");
    await page.keyboard.press("h");
    await drag(page, [40, 40], [44, 43]);
    now = await state();
    assert.deepEqual(now.problems, ["warning: 6 open cells from cell (41, 41) on cannot be " +
                                    "reached from the start"]);
    assert.equal(now.verdict, "This world can be walked (see the warnings below).");
    assert.equal(now.walkable, true);
    await page.close();
  });

  test("walks the edited world and comes back to it", async () => {
    const page = await openWorkshop({ hashes: "1" });
    const cells = room();
    cells[5 + 1 * kSide] = 12; // a wall in sight of the start
    await setWorld(page, cells);
    const text = await page.evaluate(() => window.raywalkWorkshop.mapText());
    await page.click("#ws-walk");
    await page.waitForFunction(() => window.raywalkFrames > 2, { timeout: 10000 });
    await page.keyboard.down("Escape");
    await page.keyboard.up("Escape");
    const { result } = await support.waitForResult(page);
    assert.equal(result.status, 0, result.stderr);
    assert.ok(result.frames.includes(nativeFrame(text, { x: 96, y: 96, angle: 0 }, 0)),
              "a frame of the walk is the edited world's from the start");
    await page.waitForFunction(() => !document.getElementById("workshop").hidden);
    assert.deepEqual(await cellsOf(page), cells);
    await page.close();
  });

  test("shares the world as a link that walks it, and saves it as raywalk-replay reads it",
       async () => {
    const page = await openWorkshop();
    const cells = await page.evaluate(() => window.raywalkWorkshop.mazeCells(3));
    await setWorld(page, cells);
    await page.$eval("#ws-name", (field) => { field.value = "A maze of three"; });
    await page.click("#ws-share");
    const link = await page.$eval("#ws-link", (field) => field.value);
    assert.match(link, /#world=[A-Za-z0-9_-]+$/);
    assert.match(await page.$eval("#ws-share-status", (s) => s.textContent),
                 new RegExp(`\\(${link.length} characters; the world \\d+ bytes\\)\\.$`));
    const [saved, description] = await page.evaluate(() => {
      const { bytes } = window.raywalkWorkshop.bundle();
      return [Array.from(bytes), new TextDecoder().decode(raywalkCodecs.readZip(bytes, 1))];
    });
    await page.close();
    const json = JSON.parse(description);
    const dir = support.temporaryDirectory();
    const file = path.join(dir, "maze.raywalk");
    fs.writeFileSync(file, Buffer.from(saved));
    assert.equal(json.name, "A maze of three");

    // The link in a new page walks the world: its recording names the
    // world's data set, and raywalk-replay --world finds it holds.
    const walker = await session.open(link);
    await walker.waitForFunction(() => window.raywalkFrames > 2, { timeout: 10000 });
    await walker.keyboard.down("Escape");
    await walker.keyboard.up("Escape");
    const { result, keys } = await support.waitForResult(walker);
    await walker.close();
    assert.equal(result.status, 0, result.stderr);
    assert.ok(keys.includes("# data set SHA-256: " + json.sha256 + "\n"), keys);
    fs.writeFileSync(path.join(dir, "walk.keys"), keys);
    const verify = spawnSync(support.replayPath, ["--world", file, "--verify",
                                                  path.join(dir, "walk.keys")],
                             { encoding: "utf8" });
    assert.equal(verify.status, 0, verify.stdout + verify.stderr);

    // The saved file opened into a new workshop gives the same map; a damaged
    // one is refused with the program's message, and nothing changes.
    const again = await openWorkshop();
    await setWorld(again, room());
    const damaged = path.join(dir, "damaged.raywalk");
    fs.writeFileSync(damaged, Buffer.from(saved).subarray(0, 100));
    const input = await again.$("#ws-open");
    await input.uploadFile(damaged);
    await again.waitForFunction(() => document.getElementById("ws-note").textContent !== "");
    assert.match(await again.$eval("#ws-note", (note) => note.textContent),
                 /^raywalk: 'damaged\.raywalk'/);
    assert.deepEqual(await cellsOf(again), room());
    await input.uploadFile(file);
    await again.waitForFunction(() => /^Opened/.test(document.getElementById("ws-note").textContent));
    assert.equal(await again.$eval("#ws-note", (note) => note.textContent), "Opened maze.raywalk.");
    assert.deepEqual(await cellsOf(again), cells);
    await again.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test("keeps the world being made over a reload, with its undo and redo", async () => {
    const page = await openWorkshop();
    await setWorld(page, room());
    await page.keyboard.press("8");
    await drag(page, [12, 30], [12, 36]);
    const stroke = await cellsOf(page);
    await page.keyboard.press("r");
    await drag(page, [20, 20], [22, 22]);
    await page.keyboard.press("k");
    await page.keyboard.press("3");
    await click(page, 21, 21); // the rectangle filled anew
    const filled = await cellsOf(page);
    await page.click("#ws-undo");
    const cells = await cellsOf(page);
    await page.reload();
    await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
    assert.deepEqual(await cellsOf(page), cells);
    assert.match(await page.$eval("#ws-note", (note) => note.textContent),
                 new RegExp("^The world you were making, as this browser kept it \\(.* UTC, " +
                            "with its last 2 changes to undo and 1 change to redo\\)\\."));
    await page.click("#ws-redo");
    assert.deepEqual(await cellsOf(page), filled, "redone after the reload");
    for (let n = 0; n < 2; ++n) await page.click("#ws-undo");
    assert.deepEqual(await cellsOf(page), stroke, "undone after the reload");
    await page.click("#ws-undo");
    assert.deepEqual(await cellsOf(page), room());
    assert.equal(await page.$eval("#ws-undo", (button) => button.disabled), true);
    await page.close();
  });

  // The newest edits are kept, the oldest dropped: by their number, and by the
  // storage they take (fills of the whole floor, a few of them over the bound).
  test("keeps a bounded history, the oldest edits dropped, and none that does not fit",
       async () => {
    const page = await openWorkshop();
    await setWorld(page, room());
    const reload = async () => {
      await page.reload();
      await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
      return page.evaluate(() => window.raywalkWorkshop.history());
    };
    const { limits } = await page.evaluate(() => window.raywalkWorkshop.history());
    const cellAt = (n) => 65 + (n % 62) + 64 * Math.floor(n / 62); // the floor, row by row
    const edited = Array.from({ length: limits.edits + 30 }, (_, n) => cellAt(n));
    await page.evaluate((list) => {
      for (const cell of list) window.raywalkWorkshop.edit(cell, 2);
    }, edited);
    let kept = await reload();
    assert.deepEqual([kept.undo, kept.redo], [limits.edits, 0]);
    const undoAll = (count) => page.evaluate((n) => {
      for (let k = 0; k < n; ++k) document.getElementById("ws-undo").click();
    }, count);
    await undoAll(limits.edits);
    let cells = await cellsOf(page);
    assert.equal(cells[cellAt(29)], 2, "the oldest edits dropped are in the world");
    assert.equal(cells[cellAt(30)], 0, "the oldest edit kept is undone");

    await setWorld(page, room());
    await page.keyboard.press("k");
    const brushes = ["2", "3", "4", "5", "6", "7"];
    for (const brush of brushes) {
      await page.keyboard.press(brush);
      await click(page, 10, 10);
    }
    assert.ok(await page.evaluate(() => localStorage.getItem("raywalk.workshop.history").length) <=
              limits.chars + 100);
    kept = await reload();
    assert.ok(kept.undo > 0 && kept.undo < brushes.length, `${kept.undo} fills kept`);
    await undoAll(kept.undo);
    cells = await cellsOf(page);
    assert.equal(cells[10 + 10 * kSide], Number(brushes[brushes.length - kept.undo - 1]),
                 "the newest fills kept, undone to the one before them");
    assert.equal(await page.$eval("#ws-undo", (button) => button.disabled), true);

    // A history that does not fit the world kept (damaged, or another
    // world's) is dropped from its first edit that does not on, and the
    // world stays: here the newest edit to undo (cell (0, 0) made 3 from 2)
    // does not, the one before it (cell (5, 5) made 9) would.
    await page.evaluate(() => {
      window.raywalkWorkshop.edit(5 + 5 * 64, 9);
      localStorage.setItem("raywalk.workshop.history",
                           JSON.stringify({ undo: ["1450009", "0000203"], redo: ["x"] }));
    });
    const world = await cellsOf(page);
    kept = await reload();
    assert.deepEqual([kept.undo, kept.redo], [0, 0]);
    assert.deepEqual(await cellsOf(page), world);
    await page.close();
  });

  test("makes the maze of a seed as raywalk-map maze makes it, one a walk can cross",
       async () => {
    const page = await openWorkshop();
    const start = (seed) => drawnAfter(page, async () => {
      await page.$eval("#ws-seed", (field, value) => { field.value = value; }, seed);
      await page.click("#ws-new-maze");
    });
    for (const seed of ["0", "1", "7", "4294967295"]) {
      await start(seed);
      const made = spawnSync(mapTool, ["maze", "-", "--seed", seed], { encoding: "utf8" });
      assert.equal(made.status, 0, made.stderr);
      assert.equal(await page.evaluate(() => window.raywalkWorkshop.mapText()), made.stdout, seed);
      assert.deepEqual(await page.evaluate(() => {
        const p = window.raywalkWorkshop.problems();
        return [p.errors.length, p.warnings.length];
      }), [0, 0], seed);
    }
    // A seed that is none gets the program's message, and the maze stays.
    const before = await cellsOf(page);
    for (const seed of ["-1", "4294967296", "x"]) {
      await page.$eval("#ws-seed", (field, value) => { field.value = value; }, seed);
      await page.click("#ws-new-maze");
      assert.equal(await page.$eval("#ws-note", (note) => note.textContent),
                   `raywalk: a seed is a whole number 0 to 4294967295, not '${seed}'`);
      assert.deepEqual(await cellsOf(page), before, seed);
    }
    await page.close();
  });
});

// ---------------------------------------------------------------- pictures of one's own

// PNG files made here (fast-png): a 64 x 64 texture of smooth tones, where
// dithering shows, and a 320 x 200 title with alpha, laid over black.
function texturePng() {
  const data = new Uint8Array(64 * 64 * 3);
  for (let y = 0; y < 64; ++y) {
    for (let x = 0; x < 64; ++x) data.set([x * 4, 255 - y * 3, (x * y) & 255], 3 * (x + 64 * y));
  }
  return encode({ width: 64, height: 64, data, channels: 3, depth: 8 });
}
function titlePng() {
  const data = new Uint8Array(320 * 200 * 4);
  for (let y = 0; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      data.set([(x * 7) & 255, y, 200 - y, x < 160 ? 255 : x - 64], 4 * (x + 320 * y));
    }
  }
  return encode({ width: 320, height: 200, data, channels: 4, depth: 8 });
}
// A saturated red plasma, whose colours no built-in ramp comes near.
function redPng() {
  const data = new Uint8Array(64 * 64 * 3);
  for (let y = 0; y < 64; ++y) {
    for (let x = 0; x < 64; ++x) {
      data.set([128 + ((x * y) & 127), (x ^ y) & 31, 16 + (y & 15)], 3 * (x + 64 * y));
    }
  }
  return encode({ width: 64, height: 64, data, channels: 3, depth: 8 });
}
function smallPng() {
  return encode({ width: 32, height: 32, data: new Uint8Array(32 * 32 * 3).fill(90), channels: 3,
                  depth: 8 });
}

// A PNG dropped on the element SELECTOR, as a file dragged from the desktop is.
async function dropPng(page, selector, name, bytes) {
  await imported(page, () => page.$eval(selector, (element, fileName, data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], fileName, { type: "image/png" }));
    for (const type of ["dragenter", "dragover", "drop"]) {
      element.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true,
                                                  cancelable: true }));
    }
  }, name, Array.from(bytes)));
}
// Does what ACTION does and waits for the PNG it gives to be brought in or refused.
async function imported(page, action) {
  const done = await page.evaluate(() => window.raywalkWorkshopImports || 0);
  await action();
  await page.waitForFunction((n) => (window.raywalkWorkshopImports || 0) > n, {}, done);
}
const slot = (k) => `#ws-slots .ws-slot[data-picture="${k}"]`;
async function choosePng(page, k, file) {
  const input = await page.$(`${slot(k)} input[type=file]`);
  await imported(page, () => input.uploadFile(file));
}
async function setDither(page, on) {
  if (await page.$eval("#ws-dither", (box) => box.checked) !== on) await page.click("#ws-dither");
}
async function slotState(page, k) {
  return page.$eval(slot(k), (element) => ({
    own: element.classList.contains("own"),
    dropped: !element.querySelector("figure.dropped").hidden,
    caption: element.querySelector("figure.own figcaption").textContent,
    message: element.querySelector(".ws-slot-message").textContent,
  }));
}
const ownPicture = (page, k) => page.evaluate((n) => {
  const own = window.raywalkWorkshop.ownPicture(n);
  return own && Array.from(own);
}, k);

// Every file of the data set in DIR, by name (what raywalk-assets writes of
// its own, its record of world.map, left out).
function setFiles(dir) {
  const files = {};
  for (const name of fs.readdirSync(dir).filter((n) => !n.startsWith(".")).sort()) {
    files[name] = support.sha256(fs.readFileSync(path.join(dir, name)));
  }
  return files;
}
function runTool(tool, args) {
  const run = spawnSync(tool, args, { encoding: "utf8" });
  assert.equal(run.status, 0, `${path.basename(tool)} ${args.join(" ")}: ${run.stderr}`);
  return run;
}
// The page's .raywalk of the world as it stands, unpacked natively: its data set's files.
async function savedSet(page, dir, name) {
  const bytes = await page.evaluate(() => Array.from(window.raywalkWorkshop.bundle().bytes));
  const file = path.join(dir, name + ".raywalk");
  fs.writeFileSync(file, Buffer.from(bytes));
  runTool(assetsTool, [path.join(dir, name), "--from", file]);
  return { file, files: setFiles(path.join(dir, name)) };
}

describe("pictures of one's own in the workshop", () => {
  // The default world with texture 1 (brick, in sight from the start) and
  // the title of one's own, made by raywalk-assets from the same PNGs, with
  // and without --dither.
  const dir = support.temporaryDirectory();
  const files = { texture: path.join(dir, "texture.png"), title: path.join(dir, "title.png"),
                  small: path.join(dir, "small.png"), damaged: path.join(dir, "damaged.png") };
  const sets = { plain: path.join(dir, "plain"), dithered: path.join(dir, "dithered") };
  before(() => {
    fs.writeFileSync(files.texture, texturePng());
    fs.writeFileSync(files.title, titlePng());
    fs.writeFileSync(files.small, smallPng());
    const damaged = Buffer.from(texturePng());
    damaged.fill(0x55, 60, 90); // in the picture's data: its checksum no longer holds
    fs.writeFileSync(files.damaged, damaged);
    for (const [name, set] of Object.entries(sets)) {
      runTool(assetsTool, [set, "--texture", `1=${files.texture}`, "--title", files.title,
                           ...(name === "dithered" ? ["--dither"] : [])]);
    }
  });
  after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const start = { x: 96, y: 96, angle: 0 };

  test("a PNG dropped or chosen becomes the picture raywalk-assets makes of it, with and " +
       "without dither; the live view and Save have it", async () => {
    const page = await openWorkshop();
    const text = await page.evaluate(() => window.raywalkWorkshop.mapText());
    const builtInView = await viewHash(page);
    for (const [name, set] of Object.entries(sets)) {
      if (name === "dithered") {
        // Ticked, Dither brings the PNGs dropped in again, dithered.
        await drawnAfter(page, () => setDither(page, true));
        assert.deepEqual((await savedSet(page, dir, "ticked")).files, setFiles(set), "ticked");
      }
      await drawnAfter(page, () => dropPng(page, '#ws-palette button[data-brush="1"]',
                                           "texture.png", fs.readFileSync(files.texture)));
      await choosePng(page, 0, files.title);
      assert.deepEqual(await slotState(page, 1), { own: true, dropped: true,
                                                   caption: "in the palette", message: "" }, name);
      assert.equal((await slotState(page, 0)).own, true, name);
      const view = await viewHash(page);
      assert.notEqual(view, builtInView, name);
      assert.equal(view, nativeFrame(text, start, 0, set), `${name}: the live view`);
      const saved = await savedSet(page, dir, "saved-" + name);
      assert.deepEqual(saved.files, setFiles(set), `${name}: the saved world's data set`);
    }
    // The PNG as dropped is shown beside the slot: its own pixels.
    const shown = await page.$eval(`${slot(1)} figure.dropped canvas`, (canvas) =>
      Array.from(canvas.getContext("2d").getImageData(0, 0, 64, 64).data));
    const rgb = shown.filter((_, i) => i % 4 !== 3);
    const expected = [];
    for (let y = 0; y < 64; ++y) {
      for (let x = 0; x < 64; ++x) expected.push(x * 4, 255 - y * 3, (x * y) & 255);
    }
    assert.deepEqual(rgb, expected);
  });

  test("a PNG dropped on an opened world is brought into that world's palette", async () => {
    // A world whose palette is fitted to its pictures, and the same world
    // with texture 1 of one's own brought into it by raywalk-assets.
    const fitted = path.join(dir, "fitted");
    runTool(assetsTool, [fitted, "--texture", `3=${files.texture}`, "--fit-palette"]);
    const world = path.join(dir, "fitted.raywalk");
    runTool(assetsTool, [world, "--bundle", fitted]);
    const changed = path.join(dir, "fitted-and-changed");
    fs.cpSync(fitted, changed, { recursive: true });
    runTool(assetsTool, [changed, "--texture", `1=${files.texture}`]);

    const page = await openWorkshop();
    await (await page.$("#ws-open")).uploadFile(world);
    await page.waitForFunction(() => /^Opened/.test(document.getElementById("ws-note").textContent));
    assert.deepEqual((await savedSet(page, dir, "fitted-opened")).files, setFiles(fitted));
    await dropPng(page, slot(1), "texture.png", fs.readFileSync(files.texture));
    assert.deepEqual((await savedSet(page, dir, "fitted-saved")).files, setFiles(changed));
  });

  test("a PNG of the wrong size or a damaged one gets the importer's message beside its " +
       "slot, and nothing else changes", async () => {
    const page = await openWorkshop();
    const world = async () => ({
      bundle: await page.evaluate(() => Array.from(window.raywalkWorkshop.bundle().bytes)),
      view: await viewHash(page), undo: await page.$eval("#ws-undo", (b) => b.disabled),
      kept: await page.evaluate(() => JSON.stringify(localStorage)),
    });
    const before = await world();
    const native = spawnSync(assetsTool, [path.join(dir, "refused"), "--texture",
                                          `3=${files.small}`], { encoding: "utf8" });
    assert.equal(native.status, 1);
    const cases = [
      { name: "a texture of 32 x 32", k: 3, file: files.small,
        message: native.stderr.trim().replace(/^raywalk-assets: '[^']*'/, "'small.png'") },
      { name: "a title of 64 x 64", k: 0, file: files.texture,
        message: "'texture.png': the picture is 64 x 64 pixels, not 320 x 200" },
      { name: "a damaged file", k: 5, file: files.damaged, message: /^'damaged\.png': ./ },
    ];
    for (const c of cases) {
      await dropPng(page, slot(c.k), path.basename(c.file), fs.readFileSync(c.file));
      const state = await slotState(page, c.k);
      if (c.message instanceof RegExp) assert.match(state.message, c.message, c.name);
      else assert.equal(state.message, c.message, c.name);
      assert.deepEqual({ ...state, message: "" }, { own: false, dropped: false,
                                                    caption: "built-in", message: "" }, c.name);
      assert.deepEqual(await world(), before, c.name);
    }
    assert.match(cases[0].message, /^'small\.png': the picture is 32 x 32 pixels, not 64 x 64$/);
  });

  test("the built-in picture comes back, and Undo and Redo take it either way", async () => {
    const page = await openWorkshop();
    await choosePng(page, 1, files.texture);
    const own = await ownPicture(page, 1);
    assert.equal(own.length, 64 * 64);
    await page.click(`${slot(1)} .ws-built-in`);
    assert.equal(await ownPicture(page, 1), null);
    assert.equal((await slotState(page, 1)).caption, "built-in");
    await page.click("#ws-undo");
    assert.deepEqual(await ownPicture(page, 1), own);
    await page.click("#ws-undo");
    assert.equal(await ownPicture(page, 1), null);
    await page.click("#ws-redo");
    assert.deepEqual(await ownPicture(page, 1), own);
    assert.equal((await slotState(page, 1)).caption, "in the palette");
  });

  test("fits the palette to the pictures as raywalk-assets --fit-palette does, with and " +
       "without dither, as one edit that Undo takes back, kept over a reload", async () => {
    // Three PNGs dropped; raywalk-assets fits from the same files (named as
    // the page names them, so that its account reads the same).
    const pngs = { 1: "texture.png", 3: "red.png", 0: "title.png" };
    fs.writeFileSync(path.join(dir, "red.png"), redPng());
    const native = {};
    for (const name of ["plain", "dithered"]) {
      const run = spawnSync(assetsTool, [
        "fit-" + name, "--texture", "1=texture.png", "--texture", "3=red.png", "--title",
        "title.png", "--fit-palette", ...(name === "dithered" ? ["--dither"] : [])],
                            { cwd: dir, encoding: "utf8" });
      assert.equal(run.status, 0, run.stderr);
      const report = run.stdout.slice(`raywalk-assets: fit-${name}: `.length,
                                      run.stdout.lastIndexOf(`fit-${name}: wrote`));
      native[name] = { files: setFiles(path.join(dir, "fit-" + name)), report };
    }
    assert.match(native.plain.report, /planks \(red\.png\) /);

    const page = await openWorkshop();
    for (const [k, file] of Object.entries(pngs)) {
      await dropPng(page, slot(k), file, fs.readFileSync(path.join(dir, file)));
    }
    const unfitted = { palette: await ownPicture(page, -1), red: await ownPicture(page, 3),
                       files: (await savedSet(page, dir, "unfitted")).files };
    assert.equal(unfitted.palette, null);
    const fit = async () => {
      await drawnAfter(page, () => page.click("#ws-fit"));
      return page.$eval("#ws-fit-report", (report) => report.textContent);
    };
    for (const name of ["plain", "dithered"]) {
      // Ticked, Dither brings the PNGs in again into the palette as it stands.
      if (name === "dithered") await setDither(page, true);
      assert.equal(await fit(), native[name].report, name);
      assert.deepEqual((await savedSet(page, dir, "fitted-" + name)).files, native[name].files,
                       `${name}: the saved world's data set`);
      assert.deepEqual(await slotState(page, 3), { own: true, dropped: true,
                                                   caption: "in the palette", message: "" }, name);
      assert.deepEqual(await slotState(page, 5), { own: true, dropped: false,
                                                   caption: "your own", message: "" }, name);
      if (name === "plain") {
        // One Undo brings the palette and every picture back; Redo fits again.
        const history = await page.evaluate(() => window.raywalkWorkshop.history());
        await page.click("#ws-undo");
        assert.equal(await ownPicture(page, -1), null);
        assert.deepEqual(await ownPicture(page, 3), unfitted.red);
        assert.equal(await ownPicture(page, 5), null);
        assert.deepEqual((await savedSet(page, dir, "undone")).files, unfitted.files);
        await page.click("#ws-redo");
        assert.deepEqual(await page.evaluate(() => window.raywalkWorkshop.history()), history);
        assert.deepEqual((await savedSet(page, dir, "redone")).files, native.plain.files);
        await page.click("#ws-undo");
      }
    }
    // Kept with the world: reloaded, the fitting is still one edit to undo.
    const fitted = await ownPicture(page, -1);
    await page.reload();
    await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
    assert.deepEqual(await ownPicture(page, -1), fitted, "reloaded");
    await page.click("#ws-undo");
    assert.equal(await ownPicture(page, -1), null, "reloaded and undone");
    await page.click("#ws-redo");
    assert.deepEqual(await ownPicture(page, -1), fitted, "reloaded and redone");
  });

  test("Share, Walk it, a reload and opening the saved file keep the pictures", async () => {
    const page = await openWorkshop({ hashes: "1" });
    await choosePng(page, 1, files.texture);
    await choosePng(page, 0, files.title);
    const pictures = [await ownPicture(page, 0), await ownPicture(page, 1)];
    const view = await viewHash(page);
    const { file } = await savedSet(page, dir, "kept");
    const description = await page.evaluate(() => new TextDecoder().decode(
      raywalkCodecs.readZip(window.raywalkWorkshop.bundle().bytes, 1)));
    const sha256 = JSON.parse(description).sha256;

    // A walk's recording on the world, verified by raywalk-replay on the set
    // raywalk-assets made from the same PNGs: the same set, title and walls.
    const verified = (keys, name) => {
      assert.ok(keys.includes("# data set SHA-256: " + sha256 + "\n"), name);
      const walk = path.join(dir, "walk.keys");
      fs.writeFileSync(walk, keys);
      const verify = spawnSync(support.replayPath, ["--data", sets.plain, "--verify", walk],
                               { encoding: "utf8" });
      assert.equal(verify.status, 0, name + ": " + verify.stdout + verify.stderr);
    };
    await page.click("#ws-share");
    const link = await page.$eval("#ws-link", (field) => field.value);
    const walker = await session.open(link);
    await walker.waitForFunction(() => window.raywalkFrames > 2, { timeout: 10000 });
    await walker.keyboard.down("Escape");
    await walker.keyboard.up("Escape");
    const shared = await support.waitForResult(walker);
    await walker.close();
    assert.equal(shared.result.status, 0, shared.result.stderr);
    verified(shared.keys, "the link");

    await page.bringToFront();
    await page.click("#ws-walk");
    await page.waitForFunction(() => window.raywalkFrames > 50, { timeout: 20000 });
    await page.keyboard.down("Escape");
    await page.keyboard.up("Escape");
    const walked = await support.waitForResult(page);
    assert.equal(walked.result.status, 0, walked.result.stderr);
    verified(walked.keys, "Walk it");
    await page.waitForFunction(() => !document.getElementById("workshop").hidden);

    await page.reload();
    await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
    assert.deepEqual([await ownPicture(page, 0), await ownPicture(page, 1)], pictures, "reloaded");
    assert.equal(await viewHash(page), view, "reloaded");
    // The history kept with it takes them back, and brings them again.
    await page.click("#ws-undo");
    await page.click("#ws-undo");
    assert.deepEqual([await ownPicture(page, 0), await ownPicture(page, 1)], [null, null]);
    await page.click("#ws-redo");
    await page.click("#ws-redo");
    assert.deepEqual([await ownPicture(page, 0), await ownPicture(page, 1)], pictures);

    const again = await openWorkshop();
    await (await again.$("#ws-open")).uploadFile(file);
    await again.waitForFunction(() => /^Opened/.test(document.getElementById("ws-note").textContent));
    assert.equal(await again.$eval("#ws-note", (note) => note.textContent), "Opened kept.raywalk.");
    assert.deepEqual([await ownPicture(again, 0), await ownPicture(again, 1)], pictures, "opened");
    assert.equal(await viewHash(again), view, "opened");
  });
});
