// rays.test.mjs: the page's map panel (web/parts/rays.js) in Debian's Chromium,
// held to raywalk-map columns and raywalk-replay --trace for the same views.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import * as support from "../test-support/support.mjs";

const session = support.useBrowser();

const mapPath = path.join(support.dataDir, "world.map");
const mapTool = path.join(path.dirname(support.replayPath), "raywalk-map");
const kColumns = 320;

function run(tool, args, input) {
  const result = spawnSync(tool, args, { input, encoding: "utf8" });
  assert.equal(result.status, 0, `${tool} ${args.join(" ")}: ${result.stderr}`);
  return result.stdout;
}

// A 16.16 value as raywalk-map prints it (exact decimals) back to its integer.
const fixedValue = (text) => Math.round(Number(text) * 65536);

// raywalk-map columns for a view: one object a column.
function nativeColumns(view) {
  const lines = run(mapTool, ["columns", mapPath, "--view", `${view.x},${view.y},${view.angle}`])
      .trim().split("\n");
  assert.match(lines[0], /^# /);
  return lines.slice(1).map((line) => {
    const f = line.split(" ");
    return { column: Number(f[0]), wall: Number(f[1]), texColumn: Number(f[2]),
             distIndex: Number(f[3]), height: Number(f[4]), angle: Number(f[5]),
             lines: { x: 1, y: 2, "-": 0 }[f[6]], hitX: f[7], hitY: f[8], corrected: Number(f[9]) };
  });
}

// raywalk-map columns --column N: the lines crossed in order and the hit.
function nativeWalk(view, column) {
  const lines = run(mapTool, ["columns", mapPath, "--view", `${view.x},${view.y},${view.angle}`,
                              "--column", String(column)]).trim().split("\n");
  const steps = lines.filter((line) => !line.startsWith("#")).map((line) => {
    const [caster, lineAt, cross, index, byte] = line.split(" ");
    return { lines: caster === "x" ? 1 : 2, line: Number(lineAt), cross: fixedValue(cross),
             index: Number(index), byte: Number(byte), crossText: cross };
  });
  const hit = /^# hit: ([xy-]) at (\S+),(\S+) /.exec(lines[lines.length - 1]);
  assert.ok(hit, lines[lines.length - 1]);
  return { steps, hit: { lines: hit[1], x: hit[2], y: hit[3] } };
}

// The map's cells from world.map (hexadecimal numbers, row by row).
function mapCells() {
  return fs.readFileSync(mapPath, "latin1").trim().split(/\s+/).map((v) => parseInt(v, 16));
}

// raywalk-replay --trace for a script: each pass's line as numbers.
function trace(script, passes) {
  const dir = support.temporaryDirectory();
  const file = path.join(dir, "trace");
  const args = ["--data", support.dataDir, "--trace", file];
  if (passes !== undefined) args.push("--passes", String(passes));
  run(support.replayPath, args, script);
  const lines = fs.readFileSync(file, "utf8").trim().split("\n").map((line) => {
    const f = line.split(" ");
    return { pass: Number(f[0]), x: Number(f[2]), y: Number(f[3]), angle: Number(f[4]),
             darkness: Number(f[5]) };
  });
  fs.rmSync(dir, { recursive: true, force: true });
  return lines;
}

// The view of frame F is the start's for F = 0, else the one the trace gives
// after pass F - 1 (the pass that drew it).
function viewOfFrame(lines, frame) {
  if (frame === 0) return { x: 96, y: 96, angle: 0, darkness: 0 };
  const { x, y, angle, darkness } = lines[frame - 1];
  return { x, y, angle, darkness };
}

const state = (page) => page.evaluate(() => window.raywalkRays.state());

// A walk that goes on standing still after its script (paced, so that the
// panel can be read while the program runs), the panel open from the start.
const standing = "0 e0 48\n14 e0 c8 e0 4d\n17 e0 cd 4e\n18 ce e0 48\n23 e0 c8\n";

// A window wide enough for the panel beside the picture.
async function openStanding() {
  const page = await session.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(support.withQuery(
      session.url, { keys: standing, passes: "1000000", fps: "70", map: "1" }));
  await page.waitForFunction(() => {
    const view = window.raywalkRays.state().view;
    return view !== null && view.frame > 30;
  }, { timeout: 30000 });
  return page;
}

describe("the map panel on a standing view", () => {
  let page;
  let shown;
  let native;

  before(async () => {
    page = await openStanding();
    shown = await state(page);
    native = nativeColumns(shown.view);
  });
  after(() => page?.close());

  test("its view is the trace's after the script's passes", () => {
    const lines = trace(standing);
    const last = lines[lines.length - 1];
    assert.deepEqual({ x: shown.view.x, y: shown.view.y, angle: shown.view.angle,
                       darkness: shown.view.darkness },
                     { x: last.x, y: last.y, angle: last.angle, darkness: last.darkness });
  });

  test("its cast of every column is raywalk-map columns'", () => {
    assert.equal(shown.entries.length, kColumns);
    for (let i = 0; i < kColumns; i++) {
      const e = shown.entries[i];
      const n = native[i];
      assert.deepEqual([e.wall, e.texColumn, e.distIndex, e.angle, e.lines, e.corrected],
                       [n.wall, n.texColumn, n.distIndex, n.angle, n.lines, n.corrected],
                       `column ${i}`);
      assert.deepEqual([e.hitX, e.hitY], [fixedValue(n.hitX), fixedValue(n.hitY)], `column ${i}`);
    }
  });

  test("a column taken apart shows raywalk-map columns' numbers", async () => {
    for (const column of [0, 1, 97, 160, 233, 319]) {
      await page.evaluate((c) => window.raywalkRays.select(c), column);
      const { detail, text, selected } = await state(page);
      const n = native[column];
      assert.equal(selected, column);
      assert.deepEqual([detail.column, detail.angle, detail.wall, detail.texColumn, detail.distIndex,
                        detail.height, detail.corrected, detail.lines],
                       [column, n.angle, n.wall, n.texColumn, n.distIndex, n.height, n.corrected,
                        n.lines], `column ${column}`);
      // What the panel shows is the same.
      assert.ok(text.angle.startsWith(`angle ${n.angle} (`), text.angle);
      assert.equal(text.hit, `(${n.hitX}, ${n.hitY})`);
      assert.equal(text.distance, `${n.corrected} corrected, held to 10..2047: ${n.distIndex}`);
      assert.ok(text.slice.startsWith(`height ${n.height} (wallHeight[${n.distIndex}])`),
                text.slice);
      assert.ok(text.texture.includes(`texture column ${n.texColumn}`), text.texture);
      assert.ok(text.chosen.startsWith(n.lines === 1 ? "x-line" : "y-line"), text.chosen);
      // The caster whose hit was chosen reports that hit.
      const chosen = n.lines === 1 ? detail.xCaster : detail.yCaster;
      assert.deepEqual(n.lines === 1 ? [chosen.line * 65536, chosen.cross]
                                     : [chosen.cross, chosen.line * 65536],
                       [fixedValue(n.hitX), fixedValue(n.hitY)]);
      assert.equal(chosen.corrected, n.corrected);
      assert.ok(detail.rows > 0 && detail.top >= 0 && detail.top + detail.rows <= 200);
      assert.ok(detail.darkened >= 0 && detail.darkened <= detail.rows);
    }
  });

  test("the ◀ ▶ buttons step the column, held to the screen's edges", async () => {
    await page.evaluate(() => window.raywalkRays.select(1));
    await page.click("#rays-left");
    await page.click("#rays-left");
    assert.equal((await state(page)).selected, 0);
    await page.click("#rays-right");
    const { selected, detail } = await state(page);
    assert.equal(selected, 1);
    assert.equal(detail.distIndex, native[1].distIndex);
    assert.equal(await page.$eval("#rays-column", (e) => e.textContent), "column 1");
  });

  test("hovering over the picture takes that column apart and outlines it", async () => {
    const box = await page.$eval("#canvas", (c) => {
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    await page.mouse.move(box.x + box.width * (250.5 / kColumns), box.y + box.height / 2);
    await page.waitForFunction(() => window.raywalkRays.state().selected === 250);
    const outline = await page.$eval("#rays-outline", (e) => {
      const r = e.getBoundingClientRect();
      return { hidden: e.hidden, left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    });
    const { detail } = await state(page);
    assert.equal(outline.hidden, false);
    const column = box.x + box.width * (250.5 / kColumns);
    assert.ok(outline.left <= column && outline.right >= column, JSON.stringify(outline));
    const rowHeight = box.height / 200;
    assert.ok(Math.abs(outline.top - (box.y + detail.top * rowHeight)) < 1.5);
    assert.ok(Math.abs(outline.bottom - (box.y + (detail.top + detail.rows) * rowHeight)) < 1.5);
  });

  test("the rays drawn end on their hit cells", () => {
    const cells = mapCells();
    let hits = 0;
    for (let i = 0; i < kColumns; i++) {
      const ray = shown.rays[i];
      const n = native[i];
      if (n.lines === 0) {
        assert.equal(ray.faint, true);
        continue;
      }
      hits++;
      assert.deepEqual([ray.x1, ray.y1], [fixedValue(n.hitX) / 65536, fixedValue(n.hitY) / 65536]);
      assert.equal(ray.faint, n.corrected > 2047, `column ${i}`);
      // The end lies on a grid line, and the cell across it along the ray is
      // a wall of the column's number.
      const theta = n.angle * 2 * Math.PI / 1920;
      let column;
      let row;
      if (n.lines === 1) {
        assert.equal(ray.x1 % 64, 0);
        column = ray.x1 / 64 - (Math.cos(theta) > 0 ? 0 : 1);
        row = Math.floor(ray.y1 / 64);
      } else {
        assert.equal(ray.y1 % 64, 0);
        row = ray.y1 / 64 - (Math.sin(theta) > 0 ? 0 : 1);
        column = Math.floor(ray.x1 / 64);
      }
      assert.equal(cells[row * 64 + column] & 63, n.wall, `column ${i}: cell (${column}, ${row})`);
    }
    assert.ok(hits > 0);
  });

  test("the step-through visits the lines in the casters' order and ends on the hit",
       async () => {
    for (const column of [0, 160, 319]) {
      await page.evaluate((c) => window.raywalkRays.select(c), column);
      const { steps, hit } = nativeWalk(shown.view, column);
      assert.ok(steps.length > 0);
      for (let k = 1; k <= steps.length + 1; k++) {
        await page.click("#rays-step");
        const now = await state(page);
        assert.equal(now.stepping.at, k);
        assert.equal(now.steps.length, k);
      }
      const done = await state(page);
      assert.deepEqual(done.stepping.walk.map(({ lines, line, cross, index, byte }) =>
                           ({ lines, line, cross, index, byte })),
                       steps.map(({ lines, line, cross, index, byte }) =>
                           ({ lines, line, cross, index, byte })));
      for (let k = 0; k < steps.length; k++) {
        const s = steps[k];
        const name = s.lines === 1 ? "x-line" : "y-line";
        assert.ok(done.steps[k].startsWith(`${name} ${s.line} at ${s.lines === 1 ? "y" : "x"} ` +
                                           `${s.crossText}: `), done.steps[k]);
      }
      assert.equal(done.steps[steps.length], `hit: ${hit.lines}-line at (${hit.x}, ${hit.y}), chosen`);
      assert.equal(await page.$eval("#rays-step", (e) => e.textContent), "Step through again");
      // The last line of the winning caster is the hit.
      const last = steps.filter((s) => s.lines === (hit.lines === "x" ? 1 : 2)).at(-1);
      assert.notEqual(last.byte, 0);
    }
  });
});

describe("the map panel follows the walk", () => {
  test("its views are the trace's, frame by frame, to the end of a scripted walk", async () => {
    const script = "0 e0 48\n20 e0 c8 e0 4d\n26 e0 cd e0 48\n60 e0 c8 4e\n63 ce e0 4b\n" +
                   "90 e0 cb e0 50\n120 e0 d0\n";
    const page = await session.open(support.withQuery(
        session.url, { keys: script, passes: "140", fps: "140", map: "1" }));
    const seen = [];
    // The views noted while the walk runs, read before the program ends.
    while (seen.length === 0 || seen.at(-1).frame < 135) {
      const now = await page.evaluate(() => ({ history: window.raywalkRays.state().history,
                                               ended: document.getElementById("result")
                                                   .textContent !== "" }));
      for (const entry of now.history) {
        if (seen.length === 0 || entry.frame > seen.at(-1).frame) seen.push(entry);
      }
      if (now.ended) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    const { result } = await support.waitForResult(page);
    await page.close();
    assert.equal(result.status, 0);
    const lines = trace(script, 140);
    assert.equal(lines.length, 140);
    assert.ok(seen.length >= 20, `${seen.length} views noted`);
    for (const entry of seen) {
      assert.deepEqual({ x: entry.x, y: entry.y, angle: entry.angle, darkness: entry.darkness },
                       viewOfFrame(lines, entry.frame), `frame ${entry.frame}`);
    }
    // It saw the walk move and turn.
    assert.ok(new Set(seen.map((entry) => `${entry.x},${entry.y}`)).size > 5);
    assert.ok(new Set(seen.map((entry) => entry.angle)).size > 3);
  });
});

describe("the map's key and button", () => {
  test("X shows and hides the panel and never reaches the program", async () => {
    const page = await session.open(session.url);
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
    const panelShown = () => page.$eval("#rays", (e) => !e.hidden);
    assert.equal(await panelShown(), false);
    await page.keyboard.press("KeyX");
    await page.waitForFunction(() => window.raywalkRays.state().view !== null);
    assert.equal(await panelShown(), true);
    await page.keyboard.down("ArrowUp");
    await support.framesPass(page, 4);
    // X while walking: the walk goes on, the panel closes.
    await page.keyboard.press("KeyX");
    await support.framesPass(page, 4);
    await page.keyboard.up("ArrowUp");
    assert.equal(await panelShown(), false);
    await page.click("#rays-toggle");
    assert.equal(await panelShown(), true);
    await page.keyboard.press("Escape");
    const ended = await support.waitForResult(page);
    await page.close();
    assert.equal(ended.result.status, 0);
    const bytes = ended.keys.split("\n").filter((line) => line && !line.startsWith("#"))
        .flatMap((line) => line.split(" ").slice(1));
    assert.ok(bytes.includes("48"), ended.keys);
    assert.ok(!bytes.includes("2d") && !bytes.includes("ad"), ended.keys);
    // Up was held through the X: its make code only once, its break once.
    assert.equal(bytes.filter((b) => b === "48").length, 1, ended.keys);
  });

  test("X works in a scripted walk too, which hears no keys", async () => {
    const page = await session.open(support.withQuery(
        session.url, { keys: standing, passes: "1000000", fps: "70" }));
    await page.waitForFunction(() => window.raywalkFrames > 5, { timeout: 10000 });
    await page.keyboard.press("KeyX");
    await page.waitForFunction(() => window.raywalkRays.state().view !== null);
    assert.equal(await page.$eval("#rays", (e) => !e.hidden), true);
    await page.close();
  });
});

// Where the panel opens, on the screens people have: it takes its room from
// the picture's, so that it covers neither the picture nor the buttons on a
// touch screen, and whole-number scaling fits the room left.
describe("the map panel's place on the screen", () => {
  const phone = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };
  const screens = [
    // k = 2 fits the window (1600 x 1200 CSS px a block of 3 x 3), k = 1 the room beside the panel.
    { name: "a wide window with whole-number scaling",
      viewport: { width: 1400, height: 1000, deviceScaleFactor: 3 }, integer: [3200 / 3, 1600 / 3] },
    { name: "a phone in portrait", viewport: phone },
    { name: "a phone in landscape", viewport: { ...phone, width: 844, height: 390 } },
    { name: "a tablet in landscape", viewport: { ...phone, width: 1024, height: 768 } },
    { name: "a small window", viewport: { width: 800, height: 600 } },
  ];
  const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width &&
                            a.y < b.y + b.height && b.y < a.y + a.height;
  const layout = (page) => page.evaluate(() => {
    const box = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    return { picture: box(document.getElementById("canvas")), panel: box(document.getElementById("rays")),
             buttons: Array.from(document.querySelectorAll("#controls button"), box)
                 .filter((button) => button.width > 0) };
  });

  for (const { name, viewport, integer } of screens) {
    test(`${name}: the panel covers neither the picture nor the buttons`, async () => {
      const page = await session.open(session.url, {
        viewport,
        beforeLoad: integer ? () => localStorage.setItem("raywalk.integerScale", "1") : undefined,
      });
      await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
      const closed = await layout(page);
      await page.keyboard.press("KeyX");
      await page.waitForFunction(() => window.raywalkRays.state().view !== null);
      const open = await layout(page);
      await page.keyboard.press("KeyX");
      const again = await layout(page);

      assert.equal(open.buttons.length, viewport.hasTouch ? 9 : 0);
      const { picture, panel } = open;
      assert.ok(picture.width >= 300, `the picture ${picture.width} CSS px wide`);
      assert.ok(picture.x >= 0 && picture.y >= 0 && picture.x + picture.width <= viewport.width &&
                picture.y + picture.height <= viewport.height, "the picture on the screen");
      assert.ok(!overlap(picture, panel), `the picture ${JSON.stringify(picture)} clear of ` +
                                          `the panel ${JSON.stringify(panel)}`);
      for (const button of open.buttons) {
        assert.ok(!overlap(button, panel), `a button ${JSON.stringify(button)} clear of the panel`);
      }
      if (integer) {
        assert.ok(Math.abs(closed.picture.width - integer[0]) < 0.05, `${closed.picture.width}`);
        assert.ok(Math.abs(picture.width - integer[1]) < 0.05, `${picture.width}`);
        assert.ok(Math.abs(picture.height - integer[1] * 3 / 4) < 0.05, `${picture.height}`);
      }
      assert.deepEqual(again, closed, "closed, the page as before");
    });
  }
});
