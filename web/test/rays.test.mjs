// rays.test.mjs: the page's map panel (web/parts/rays.js) in Debian's Chromium,
// held to raywalk-map columns and raywalk-replay --trace for the same views.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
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

// raywalk-map columns --column N: the lines crossed in order (with the
// cells entered), the notes on the column ("x-lines", "slice", ...) and the hit.
function nativeWalk(view, column) {
  const lines = run(mapTool, ["columns", mapPath, "--view", `${view.x},${view.y},${view.angle}`,
                              "--column", String(column)]).trim().split("\n");
  const steps = lines.filter((line) => !line.startsWith("#")).map((line) => {
    const [caster, lineAt, cross, index, byte, into] = line.split(" ");
    return { lines: caster === "x" ? 1 : 2, line: Number(lineAt), cross: fixedValue(cross),
             index: Number(index), byte: Number(byte), crossText: cross, into };
  });
  const notes = Object.fromEntries(lines.filter((line) => line.startsWith("# ") &&
                                                          line.includes(": "))
      .map((line) => [line.slice(2, line.indexOf(": ")), line.slice(line.indexOf(": ") + 2)]));
  const hit = /^# hit: ([xy-]) at (\S+),(\S+) /.exec(lines[lines.length - 1]);
  assert.ok(hit, lines[lines.length - 1]);
  return { steps, notes, hit: { lines: hit[1], x: hit[2], y: hit[3] } };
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
    await page.evaluate(() => window.raywalkRays.goTo(7));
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

  test("the lesson walks the lines in the casters' order, each crossing with its cell",
       async () => {
    for (const column of [0, 160, 319]) {
      await page.evaluate((c) => window.raywalkRays.select(c), column);
      await page.evaluate(() => window.raywalkRays.goTo(3));
      const { steps, hit } = nativeWalk(shown.view, column);
      const now = await state(page);
      assert.deepEqual(now.walk.map(({ lines, line, cross, index, byte }) =>
                           ({ lines, line, cross, index, byte })),
                       steps.map(({ lines, line, cross, index, byte }) =>
                           ({ lines, line, cross, index, byte })));
      // Next goes through every line crossed, vertical first, then to the steps after.
      for (let k = 0; k < steps.length; k++) {
        const s = steps[k];
        const { lesson } = await state(page);
        const mine = steps.filter((t) => t.lines === s.lines);
        assert.equal(lesson.step, s.lines === 1 ? 3 : 4, `line ${k}`);
        assert.equal(lesson.where, `step ${lesson.step} of 9 · line ${lesson.crossing} of ` +
                                   `${mine.length}`);
        const name = s.lines === 1 ? "x-line" : "y-line";
        assert.ok(lesson.engine.at(-1).startsWith(`${name} ${s.line} at ` +
                                                  `${s.lines === 1 ? "y" : "x"} ${s.crossText}: `) ||
                  lesson.engine.at(-2).startsWith(`${name} ${s.line} at `), lesson.engine.join("|"));
        const cell = s.into === "-" ? "at the edge of the map"
                                    : `into cell (${s.into.replace(",", ", ")})`;
        assert.ok(lesson.words.includes(`grid line ${s.lines === 1 ? "x" : "y"} = ${s.line} at `) &&
                  lesson.words.includes(cell), lesson.words);
        await page.click("#lesson-next");
      }
      const after = await state(page);
      assert.equal(after.lesson.step, 5);
      const won = steps.filter((s) => s.lines === (hit.lines === "x" ? 1 : 2)).at(-1);
      assert.notEqual(won.byte, 0);
    }
  });

  test("every step's numbers are raywalk-map columns' for the same view", async () => {
    for (const column of [0, 97, 160, 233, 319]) {
      await page.evaluate((c) => window.raywalkRays.select(c), column);
      const { notes, hit } = nativeWalk(shown.view, column);
      const n = native[column];
      const v = shown.view;
      const at = async (step) => {
        await page.evaluate((s) => window.raywalkRays.goTo(s), step);
        return (await state(page)).lesson;
      };
      const one = await at(1);
      assert.equal(one.title, "1. Where the player stands and looks");
      assert.ok(one.engine[0].startsWith(`playerX = ${v.x}, playerY = ${v.y}: cell `), one.engine[0]);
      assert.equal(one.engine[1], `playerAngle = ${v.angle} of 1920 (${(v.angle * 360 / 1920)
          .toFixed(4)}°)`);
      assert.match(one.words, new RegExp(`stands at \\(${v.x}, ${v.y}\\), in cell \\(${v.x >> 6}, ` +
                                         `${v.y >> 6}\\)`));
      const two = await at(2);
      assert.ok(two.engine[0].endsWith(`mod 1920 = ${n.angle} (${(n.angle * 360 / 1920)
          .toFixed(4)}°)`), two.engine[0]);
      // The casters' hits and the one chosen.
      const five = await at(5);
      for (const [name, prefix] of [["x-lines", "x-lines: "], ["y-lines", "y-lines: "]]) {
        const note = notes[name];
        const line = five.engine.find((e) => e.startsWith(prefix));
        if (note === "not cast") assert.equal(line, `${name}: not cast`);
        else if (note === "no wall") assert.equal(line, `${name}: no wall`);
        else {
          const [, factor, length] = / factor (-?\d+) length (-?\d+) /.exec(note);
          assert.ok(line.endsWith(` × ${factor}) >> 14 = ${length}`), `${line} / ${note}`);
          assert.ok(five.words.includes(`hit a wall ${Number(length) >>> 0} units away`), five.words);
        }
      }
      assert.ok(five.engine.at(-1).startsWith(`hit (${hit.x}, ${hit.y}), grid byte `), five.engine.at(-1));
      assert.ok(five.engine.at(-1).endsWith(`& 63 = ${n.wall}`));
      // The distance corrected and held.
      const six = await at(6);
      const [, correction, middle] = /^(\d+) of (\d+) straight ahead$/.exec(notes.correction);
      const [, length] = / length (\d+) /.exec(notes[hit.lines === "x" ? "x-lines" : "y-lines"]);
      assert.equal(six.engine[0], `(length × viewCorrection[${column}] + 2^19) >> 20 = ` +
                                  `(${length} × ${correction} + 524288) >> 20 = ${n.corrected}`);
      assert.equal(six.engine[1], `viewCorrection[160] = ${middle} (straight ahead)`);
      assert.equal(six.engine[2], `distIndex = ${n.corrected} held to 10..2047 = ${n.distIndex}`);
      // The slice.
      const seven = await at(7);
      const [, , quotient, height, step, top, bottom, first, last] =
          /^distance (\d+) quotient (\d+) height (\d+) step (\d+) rows (\d+)\.\.(\d+) texels (\d+)\.\.(\d+)$/
              .exec(notes.slice);
      assert.equal(Number(height), n.height);
      assert.equal(seven.engine[0], `projectionScale / ${n.distIndex} = 10000 / ${n.distIndex} = ` +
                                    `${quotient}; & 0xFFFE: wallHeight[${n.distIndex}] = ${height}`);
      assert.equal(seven.engine[1], `texStep[${n.distIndex}] = 0x400000 / h = ${step} (16.16)`);
      assert.ok(seven.engine[2].endsWith(`rows ${top}..${bottom}; texel rows ${first}..${last}`),
                seven.engine[2]);
      // The texture column.
      const eight = await at(8);
      const [, wall, texColumn, along, mirrored] =
          /^wall (\d+) column (\d+) along (\d+)( mirrored)?$/.exec(notes.texture);
      assert.ok(eight.engine[0].endsWith(`& 63 = ${along}`), eight.engine[0]);
      assert.equal(eight.engine.at(-1), `columns[${column}] = { wall ${wall}, texColumn ` +
                                        `${texColumn}, distIndex ${n.distIndex} }`);
      assert.equal(eight.engine.length, mirrored ? 3 : 2);
      assert.equal(eight.pictures.texture, true);
      // The shade at the frame's darkness.
      const nine = await at(9);
      const shade = notes["shade at darkness 0..7"].split(" ").map(Number)[v.darkness];
      assert.ok(nine.engine[0].startsWith("h = ") || nine.engine[0].startsWith("shade = (127 − "),
                nine.engine[0]);
      assert.ok(nine.engine[0].endsWith(`shade = ${shade}`) ||
                nine.engine[0].endsWith(` >> ${v.darkness} = ${shade}`), nine.engine[0]);
      assert.equal(nine.pictures.strip, true);
    }
  });

  test("a rounded number shows its exact value when clicked", async () => {
    await page.evaluate(() => window.raywalkRays.select(160));
    await page.evaluate(() => window.raywalkRays.goTo(3, 1));
    const { steps } = nativeWalk(shown.view, 160);
    const first = steps.find((s) => s.lines === 1) ?? steps[0];
    if (first.lines === 2) await page.evaluate(() => window.raywalkRays.goTo(4, 1));
    const number = await page.$("#lesson-words .lesson-number");
    const read = () => number.evaluate((e) => e.textContent);
    const rounded = await read();
    assert.equal(rounded.replace("≈ ", ""), String(Number((first.cross / 65536).toFixed(1))));
    await number.click();
    assert.equal(await read(), first.crossText);
    await number.click();
    assert.equal(await read(), rounded);
  });

  test("Back and Next: the buttons and the arrow keys within the lesson", async () => {
    await page.evaluate(() => window.raywalkRays.goTo(1));
    const at = async () => (await state(page)).lesson.at;
    assert.equal(await page.$eval("#lesson-back", (e) => e.disabled), true);
    await page.click("#lesson-next");
    assert.equal(await at(), 1);
    await page.focus("#lesson-next");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    assert.equal(await at(), 3);
    await page.keyboard.press("ArrowLeft");
    assert.equal(await at(), 2);
    await page.click("#lesson-back");
    assert.equal(await at(), 1);
    const { places } = (await state(page)).lesson;
    await page.evaluate(() => window.raywalkRays.goTo(9));
    assert.equal(await at(), places - 1);
    assert.equal(await page.$eval("#lesson-next", (e) => e.disabled), true);
  });

  test("the legend's colours are the colours drawn on the map", async () => {
    const legend = await page.$$eval("#rays-legend li", (items) => Object.fromEntries(
        items.map((li) => [li.dataset.mark, getComputedStyle(li.querySelector(".swatch"))
                                                .backgroundColor])));
    const rgb = (text) => text.match(/\d+/g).slice(0, 3).map(Number);
    const colours = Object.entries(legend).filter(([, c]) => !c.includes("gradient") &&
                                                             c.startsWith("rgb"))
        .map(([name, c]) => [name, rgb(c)]);
    const seen = new Set();
    await page.evaluate(() => window.raywalkRays.select(200));
    for (const place of [[1], [2], [3, 1], [4, 1], [5], [6]]) {
      await page.evaluate((p) => window.raywalkRays.goTo(...p), place);
      const { drawn } = await state(page);
      const pixels = await page.$eval("#rays-map", (c, marks) => {
        const context = c.getContext("2d");
        return marks.map(({ x, y }) => Array.from(
            context.getImageData(Math.floor(x), Math.floor(y), 1, 1).data.slice(0, 3)));
      }, drawn);
      drawn.forEach(({ mark }, i) => {
        // The rays of the frame lie under the lesson's marks, and a mark drawn later over
        // another (a hit on its crossing) covers it: read where neither is.
        if (mark === "rays" && place[0] !== 1) return;
        if (drawn.slice(i + 1).some((o) => Math.hypot(o.x - drawn[i].x, o.y - drawn[i].y) < 9)) {
          return;
        }
        // The pixel is nearer to its mark's legend colour than to any other mark's.
        const distance = (c) => c.reduce((sum, v, j) => sum + (v - pixels[i][j]) ** 2, 0);
        const nearest = colours.reduce((best, entry) =>
          distance(entry[1]) < distance(best[1]) ? entry : best);
        const same = colours.filter(([, c]) => distance(c) === distance(nearest[1]))
            .map(([name]) => name);
        assert.ok(same.includes(mark), `${place}: ${mark} drawn as ${pixels[i]}, nearest ` +
                                       same.join(", "));
        seen.add(mark);
      });
    }
    for (const mark of ["player", "rays", "column", "xCrossing", "hit", "ahead"]) {
      assert.ok(seen.has(mark), `${mark} drawn`);
    }
  });

  test("the rays drawn: every one, every 8th, every 32nd or only the column", async () => {
    assert.equal((await state(page)).rays === undefined, false);
    for (const [value, count] of [["all", 320], ["8", 41], ["32", 11], ["column", 0]]) {
      await page.select("#rays-subset", value);
      const now = await state(page);
      assert.equal(now.shown.length, count, value);
      const drawnRays = now.drawn.filter((d) => d.mark === "rays").length;
      assert.equal(drawnRays, now.shown.filter((i) => !now.rays[i].faint).length, value);
    }
    await page.select("#rays-subset", "32");
  });

  test("the frame drawn slowly: column by column, the ray on the map following", async () => {
    await page.select("#rays-speed", "80");
    await page.click("#rays-slow");
    await page.waitForFunction(() => (window.raywalkRays.state().slow?.at ?? 0) > 40);
    const during = await state(page);
    const mask = await page.$eval("#rays-mask", (e) => ({ hidden: e.hidden,
                                                          left: e.getBoundingClientRect().left }));
    const picture = await page.$eval("#canvas", (c) => c.getBoundingClientRect().toJSON());
    assert.equal(mask.hidden, false);
    assert.ok(mask.left > picture.left + picture.width * 40 / kColumns - 2, JSON.stringify(mask));
    // The rays of the columns drawn so far, and no more.
    const drawnRays = during.drawn.filter((d) => d.mark === "rays").length;
    assert.ok(drawnRays > 20 && drawnRays <= during.slow.at + 1, `${drawnRays} rays drawn`);
    await page.select("#rays-speed", "320");
    await page.waitForFunction(() => window.raywalkRays.state().slow === null, { timeout: 20000 });
    assert.equal(await page.$eval("#rays-mask", (e) => e.hidden), true);
    assert.equal(await page.$eval("#rays-slow", (e) => e.textContent), "Draw the frame slowly");
  });
});

// The lesson's links: a page opened at a column, a step, a zoom and rays; its
// "Link to this step" reopens the same, with a played walk at its frame.
describe("the lesson's links", () => {
  const opened = async (query, hash = "") => {
    const page = await session.newPage({ viewport: { width: 1400, height: 900 } });
    await page.goto(support.withQuery(session.url, query) + hash);
    await page.waitForFunction(() => window.raywalkRays.state().lesson.title.startsWith("3."),
                               { timeout: 30000 });
    return page;
  };
  const lessonOf = async (page) => {
    const { selected, lesson, zoom, raySubset, view } = await state(page);
    return { selected, step: lesson.step, crossing: lesson.crossing, zoom, rays: raySubset,
             view: { x: view.x, y: view.y, angle: view.angle } };
  };

  test("?map=1&column=&step=&zoom=&rays= opens there, and its link opens the same", async () => {
    const page = await opened({ keys: standing, passes: "1000000", fps: "70", map: "1",
                                column: "233", step: "3.2", zoom: "8", rays: "all" });
    await page.waitForFunction(() => window.raywalkRays.state().view.frame > 30);
    const first = await lessonOf(page);
    assert.deepEqual({ ...first, view: undefined },
                     { selected: 233, step: 3, crossing: 2, zoom: 8, rays: "all", view: undefined });
    await page.click("#lesson-next");
    await page.click("#rays-link-button");
    const { link } = await state(page);
    const moved = await lessonOf(page);
    await page.close();
    assert.match(link, /[?&]map=1&column=233&step=3\.3&zoom=8&rays=all/);
    assert.match(link, /[?&]keys=/);
    const again = await session.newPage({ viewport: { width: 1400, height: 900 } });
    await again.goto(link);
    await again.waitForFunction(() => window.raywalkRays.state().view?.frame > 30, { timeout: 30000 });
    const reopened = await lessonOf(again);
    await again.close();
    assert.deepEqual(reopened, moved);
  });

  test("a played walk's link: #walk= at the frame shown, the same view and step", async () => {
    const walk = zlib.deflateRawSync(Buffer.from(standing)).toString("base64url");
    const frame = 20;
    const page = await opened({ map: "1", column: "40", step: "3" }, `#walk=${walk}&frame=${frame}`);
    await page.waitForFunction((f) => window.raywalkRays.state().view?.frame === f, {}, frame);
    await page.click("#rays-link-button");
    const { link, view } = await state(page);
    const first = await lessonOf(page);
    await page.close();
    assert.deepEqual({ x: view.x, y: view.y, angle: view.angle, darkness: view.darkness },
                     viewOfFrame(trace(standing), frame));
    assert.ok(link.endsWith(`#walk=${walk}&frame=${frame}`), link);
    const again = await session.newPage({ viewport: { width: 1400, height: 900 } });
    await again.goto(link);
    await again.waitForFunction((f) => window.raywalkRays.state().view?.frame === f &&
                                       window.raywalkRays.state().lesson.step === 3, {}, frame);
    assert.deepEqual(await lessonOf(again), first);
    await again.close();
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

  test("the arrow keys within the lesson step it and never turn the walk", async () => {
    const page = await session.open(support.withQuery(session.url, { map: "1", column: "100" }));
    await page.waitForFunction(() => window.raywalkRays.state().detail !== null,
                               { timeout: 30000 });
    await page.focus("#lesson-next");
    for (let k = 0; k < 3; k++) await page.keyboard.press("ArrowRight");
    assert.equal((await state(page)).lesson.at, 3);
    const frame = (await state(page)).view.frame;
    await page.waitForFunction((f) => window.raywalkRays.state().view.frame > f + 10, {}, frame);
    const { view } = await state(page);
    assert.deepEqual([view.x, view.y, view.angle], [96, 96, 0], "the walk stood still");
    // Outside the lesson the arrows walk as ever.
    await page.focus("#canvas").catch(() => {});
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.down("ArrowRight");
    await page.waitForFunction(() => window.raywalkRays.state().view.angle !== 0);
    await page.keyboard.up("ArrowRight");
    assert.equal((await state(page)).lesson.at, 3);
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

describe("the lesson on a touch screen", () => {
  test("a tap on Next and a swipe across the lesson go on; a swipe back goes back", async () => {
    const page = await session.open(support.withQuery(session.url, { map: "1", column: "100" }), {
      viewport: { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 },
    });
    await page.waitForFunction(() => window.raywalkRays.state().detail !== null,
                               { timeout: 30000 });
    const at = async () => (await state(page)).lesson.at;
    assert.equal(await at(), 0);
    await page.tap("#lesson-next");
    assert.equal(await at(), 1);
    const box = await page.$eval("#lesson-words", (e) => {
      e.scrollIntoView();
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const swipe = async (dx) => {
      await page.touchscreen.touchStart(box.x, box.y);
      await page.touchscreen.touchMove(box.x + dx / 2, box.y + 4);
      await page.touchscreen.touchMove(box.x + dx, box.y + 6);
      await page.touchscreen.touchEnd();
    };
    await swipe(-120);
    assert.equal(await at(), 2);
    await swipe(120);
    assert.equal(await at(), 1);
    // Every control of the lesson a finger's size.
    const small = await page.$$eval("#rays button:not(.lesson-number), #rays select", (all) =>
      all.filter((e) => e.offsetParent !== null && e.getBoundingClientRect().height < 44)
          .map((e) => e.id || e.textContent));
    assert.deepEqual(small, []);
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
    const panel = document.getElementById("rays");
    // What in the panel scrolls on its own (a box whose content overflows it and may scroll).
    const scrolling = [panel, ...panel.querySelectorAll("*")].filter((e) =>
      e.scrollHeight > e.clientHeight + 1 && /auto|scroll/.test(getComputedStyle(e).overflowY))
        .map((e) => e.id || e.tagName);
    return { picture: box(document.getElementById("canvas")), panel: box(panel),
             inFlow: getComputedStyle(panel).position === "static", scrolling,
             // The buttons where they are, and what a finger there touches.
             buttons: Array.from(document.querySelectorAll("#controls button"), (button) => {
               const b = box(button);
               const top = document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2);
               return { ...b, onTop: top !== null && button.contains(top),
                        under: top ? top.id || top.tagName + "." + top.className : null };
             }).filter((button) => button.width > 0) };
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
      // Beside the picture the panel has a box of its own; on a phone upright it follows the
      // picture in the page, which scrolls, and the buttons stay over it.
      for (const button of open.buttons) {
        if (open.inFlow) assert.ok(button.onTop, `a button ${JSON.stringify(button)} on top`);
        else assert.ok(!overlap(button, panel), `a button ${JSON.stringify(button)} clear of the panel`);
      }
      assert.equal(open.inFlow, name === "a phone in portrait");
      if (open.inFlow) {
        assert.deepEqual(open.scrolling, [], "nothing in the panel scrolls on its own");
        assert.ok(panel.y >= picture.y + picture.height, "the panel below the picture");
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
