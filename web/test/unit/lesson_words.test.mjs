// lesson_words.test.mjs: the map panel's lesson in words (web/parts/lesson_words.js)
// in plain Node: numbers as read and exactly, the rays drawn, the lesson's
// places, its part of the address, and the sentences of a column's steps.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import * as words from "../../parts/lesson_words.js";

const fix = (value) => Math.round(value * 65536);

describe("numbers as read and exactly", () => {
  test("a 16.16 value exactly, as raywalk-map prints it", () => {
    for (const [value, text] of [[0, "0"], [fix(2048), "2048"], [1, "0.0000152587890625"],
                                 [fix(61.4443359375), "61.4443359375"], [-fix(3.5), "-3.5"],
                                 [-1, "-0.0000152587890625"]]) {
      assert.equal(words.fixedExact(value), text);
    }
  });

  test("rounded where read, with the exact value kept; no ≈ where it is the number", () => {
    for (const [value, places, text] of [[61.4443359375, 1, "≈ 61.4"], [2048, 1, "2048"],
                                         [0.5, 1, "0.5"], [26.25, 2, "26.25"],
                                         [0.99144, 3, "≈ 0.991"], [63.96, 1, "≈ 64"]]) {
      assert.equal(words.rounded(value, places).text, text, `${value}`);
    }
    assert.deepEqual(words.roundedFixed(fix(61.4443359375)),
                     { text: "≈ 61.4", exact: "61.4443359375" });
    assert.deepEqual(words.roundedDegrees(1760), { text: "330", exact: "330.0000° (1760 of 1920)" });
    assert.equal(words.roundedDegrees(1).text, "≈ 0.19");
  });
});

describe("the rays drawn", () => {
  test("every ray, every 8th, every 32nd or only the column, the view's edges kept", () => {
    for (const [subset, count, second] of [["all", 320, 1], ["8", 41, 8], ["32", 11, 32],
                                           ["nonsense", 11, 32]]) {
      const shown = words.raysShown(subset);
      assert.equal(shown.length, count, subset);
      assert.deepEqual([shown[0], shown[1], shown.at(-1)], [0, second, 319], subset);
    }
    assert.deepEqual(words.raysShown("column"), []);
    assert.equal(words.raysShown(words.kDefaultRays).length, 11);
  });
});

describe("the lesson's places", () => {
  test("each step once, a walk's step once for each line it crosses", () => {
    const places = words.lessonPlaces(3, 0);
    assert.equal(places.length, words.kSteps.length - 2 + 3 + 1);
    assert.deepEqual(places.slice(1, 6).map(words.placeText), ["2", "3.1", "3.2", "3.3", "4"]);
    for (const [step, crossing, index] of [[1, 0, 0], [3, 2, 3], [3, 0, 2], [3, 9, 4],
                                           [4, 5, 5], [9, 0, 10], [12, 0, 10], [0, 0, 0]]) {
      assert.equal(words.placeIndex(places, step, crossing), index, `${step}.${crossing}`);
    }
  });
});

describe("the lesson's part of the address", () => {
  test("read: each value checked, what is not understood left out", () => {
    assert.deepEqual(words.parseLessonQuery("?map=1&column=200&step=3.2&zoom=8&rays=all"),
                     { map: true, column: 200, step: 3, crossing: 2, zoom: 8, rays: "all" });
    assert.deepEqual(words.parseLessonQuery("?map=1&column=320&step=10&zoom=3&rays=7"),
                     { map: true, column: null, step: null, crossing: 0, zoom: null, rays: null });
    for (const step of ["0", "x", "-1", "3.", ".2", "3.2.1"]) {
      assert.equal(words.parseLessonQuery(`?step=${step}`).step, null, step);
    }
    assert.deepEqual(words.parseLessonQuery("?column=0&step=9"),
                     { map: false, column: 0, step: 9, crossing: 0, zoom: null, rays: null });
  });

  test("written: the other parameters kept, read back the same", () => {
    const search = words.lessonQuery("?fps=35&map=1&column=5&step=4.1&touch=1",
                                     { column: 233, place: { step: 4, crossing: 2 }, zoom: 2,
                                       rays: "8" });
    assert.equal(search, "?fps=35&map=1&column=233&step=4.2&touch=1&zoom=2&rays=8");
    assert.deepEqual(words.parseLessonQuery(search),
                     { map: true, column: 233, step: 4, crossing: 2, zoom: 2, rays: "8" });
    assert.equal(words.lessonQuery("", { column: 160, place: null, zoom: 4, rays: "32" }),
                 "?map=1&column=160&zoom=4&rays=32");
  });

  test("a played walk's fragment opened at the frame shown; any other as it is", () => {
    for (const [hash, text] of [["#walk=abc&world=def", "#walk=abc&world=def&frame=12"],
                                ["#walk=abc&frame=3", "#walk=abc&frame=12"],
                                ["#world=def", "#world=def"], ["", ""], ["#make", "#make"]]) {
      assert.equal(words.fragmentAtFrame(hash, 12), text, hash);
    }
  });
});

// A crossing as the panel reads it (page_map.cpp's walk table).
const crossing = (lines, line, cross, index, byte, into, from) => ({
  lines, line, cross: fix(cross), index, byte, intoColumn: into[0], intoRow: into[1],
  intoValue: into[2], fromColumn: from[0], fromRow: from[1], fromValue: from[2],
});

describe("what a crossing found", () => {
  test("plain words first, the engine's numbers exactly", () => {
    const cases = [
      [crossing(1, 256, 61.4443359375, 4, 9, [4, 0, 9], [3, 0, 0]),
       "The ray crosses the vertical grid line x = 256 at y ≈ 61.4, into cell (4, 0), which " +
       "holds wall 9 — a wall: the walk stops here.",
       "x-line 256 at y 61.4443359375: xzWalls[4] = 9, a wall"],
      [crossing(2, 2048, 957.90478515625, 2062, 0, [14, 32, 0], [14, 31, 0]),
       "The ray crosses the horizontal grid line y = 2048 at x ≈ 957.9, into cell (14, 32), " +
       "open floor: no wall, the walk goes on.",
       "y-line 2048 at x 957.90478515625: yzWalls[2062] = 0"],
      // Marked by the cell it leaves, beyond a wall of the other lines.
      [crossing(1, 896, 2118.5885009765625, 2126, 14, [13, 33, 0], [14, 33, 14]),
       "The ray crosses the vertical grid line x = 896 at y ≈ 2118.6, into cell (13, 33), open " +
       "floor — but the line borders cell (14, 33) behind the ray, wall 14: this walk sees only " +
       "vertical lines, so it stops here (the other walk meets that wall first).",
       "x-line 896 at y 2118.5885009765625: xzWalls[2126] = 14, a wall"],
      // The map's right edge, marked by the left edge's cell of the next row.
      [crossing(1, 4096, 100, 4160, 3, [-1, -1, -1], [63, 1, 0]),
       "The ray crosses the vertical grid line x = 4096 at y = 100, at the edge of the map — " +
       "a wall: the walk stops here.",
       "x-line 4096 at y 100: xzWalls[4160] = 3, a wall"],
    ];
    for (const [c, plain, engine] of cases) {
      const said = words.crossingWords(c);
      assert.equal(words.plainText(said.plain), plain);
      assert.equal(said.engine, engine);
    }
    assert.equal(words.crossingWords(cases[0][0]).plain[1].exact, "61.4443359375");
  });
});

// A column as the panel reads it (page_map.cpp's column table), with the
// changes of a case.
function column(changes = {}) {
  const caster = { cast: true, byte: 0, line: 0, cross: 0, length: 0, corrected: 0,
                   cellColumn: -1, cellRow: -1, factor: 0 };
  return {
    column: 300, angle: 1900, x: 1380, y: 560, viewAngle: 1760, darkness: 0, lines: 1,
    corrected: 1232, distIndex: 1232, wall: 11, texColumn: 22, textured: true, height: 8,
    step: 524288, top: 96, rows: 8, firstTexel: 0, lastTexel: 56, shade: 119, lowering: 39,
    darkened: 8, correction: 940439, correctionMiddle: 1048576, quotient: 8, texAlong: 22,
    mirrored: false, shadeAt: [119, 59, 29, 14, 7, 3, 1, 0],
    xCaster: { ...caster, byte: 11, line: 2752, cross: fix(470.08392333984375), factor: 16419,
               length: 1374, corrected: 1232, cellColumn: 43, cellRow: 7 },
    yCaster: { ...caster, byte: 16, line: 384, cross: fix(4065.24072265625), factor: -250508,
               length: 2691, corrected: 2413, cellColumn: 63, cellRow: 5 },
    ...changes,
  };
}
const entry = { hitX: fix(2752), hitY: fix(470.08392333984375), byte: 11 };
const said = (step, d, walk = [], e = entry, k = 0) => {
  const w = words.stepWords(step, k, d, walk, e);
  return { ...w, text: words.plainText(w.plain) };
};

describe("the sentences of a column's steps", () => {
  test("each step titled and numbered, with the engine's numbers", () => {
    const d = column();
    for (let step = 1; step <= words.kSteps.length; step++) {
      const w = said(step, d);
      assert.ok(w.title.startsWith(`${step}. `), w.title);
      assert.ok(w.text.length > 0 && w.engine.length > 0, w.title);
    }
    assert.match(said(1, d).text, /^The player stands at \(1380, 560\), in cell \(21, 8\) .* 330°/);
    assert.match(said(2, d).text, /140 columns right of the middle.* 356\.25°: 26\.25° right/);
    assert.equal(said(2, d).engine[0],
                 "angle = (playerAngle − 160 + 300) mod 1920 = (1760 − 160 + 300) mod 1920 = " +
                 "1900 (356.2500°)");
    assert.match(said(2, column({ column: 10, angle: 1610 })).text, /150 columns left.*28\.13° left/);
    assert.match(said(2, column({ column: 160, angle: 1760 })).text, /the middle column.*straight/);
  });

  test("the nearer hit: the lengths compared, on equal lengths the x-line's", () => {
    const d = column();
    assert.match(said(5, d).text, /vertical walk hit a wall 1374 units away\. The horizontal walk.* 2691 units away\. The nearer is the vertical line's, at \(2752, ≈ 470\.1\): wall 11/);
    assert.deepEqual(said(5, d).engine.slice(0, 3), [
      "x-lines: length = ((2752 − 1380) × xDistTable[1900]) >> 14 = ((1372) × 16419) >> 14 = 1374",
      "y-lines: length = ((384 − 560) × yDistTable[1900]) >> 14 = ((-176) × -250508) >> 14 = 2691",
      "1374 < 2691 (compared unsigned): the x-line hit"]);
    const tie = column({ yCaster: { ...d.yCaster, length: 1374 } });
    assert.match(said(5, tie).text, /Both are as far: the vertical line's is kept/);
    assert.match(said(5, tie).engine[2], /on equal lengths the x-line hit stays/);
    const none = column({ lines: 0, xCaster: { ...d.xCaster, byte: 0 },
                          yCaster: { ...d.yCaster, cast: false } });
    assert.match(said(5, none).text, /^Neither walk met a wall/);
    assert.deepEqual(said(5, none).engine, ["x-lines: no wall", "y-lines: not cast"]);
  });

  test("the distance: the fish-eye's correction, held to 10..2047", () => {
    assert.match(said(6, column()).text,
                 /26\.25° off the middle.*1374 × ≈ 0\.897 \(the cosine .*\) = 1232 units: distance 1232\./);
    assert.equal(said(6, column()).engine[0],
                 "(length × viewCorrection[300] + 2^19) >> 20 = (1374 × 940439 + 524288) >> 20 = 1232");
    assert.match(said(6, column({ corrected: 4, distIndex: 10 })).text, /nearer than 10, held at 10\./);
    assert.match(said(6, column({ corrected: 3000, distIndex: 2047 })).text,
                 /farther than 2047, .* held at 2047\./);
    assert.match(said(6, column({ column: 160, angle: 1760, correction: 1048576 })).text,
                 /straight ahead, so that is also how far/);
  });

  test("the height: even, centred, or cut to the picture", () => {
    assert.match(said(7, column()).text, /10000 ÷ 1232 = 8 rows tall .*: 8\)\. .*rows 96 to 103/);
    const tall = column({ distIndex: 42, quotient: 238, height: 238, top: 0, rows: 200,
                          firstTexel: 5, lastTexel: 58, step: 17623 });
    assert.match(said(7, tall).text, /taller than the picture.*texture rows 5 to 58 of 64/);
    assert.match(said(7, column({ quotient: 47, height: 46 })).text, /= 47 rows tall \(whole rows, kept even: 46\)/);
  });

  test("the texture column: the offset along the face, mirrored from the far side", () => {
    assert.match(said(8, column()).text, /≈ 22\.08 units along its 64-unit face.*column 22\.$/);
    const mirrored = said(8, column({ texColumn: 41, mirrored: true }));
    assert.match(mirrored.text, /mirrored: column 63 − 22 = 41/);
    assert.equal(mirrored.engine[1], "xLineHitX 2752 < playerX 1380: t = 63 − 22 = 41");
  });

  test("the shade: full brightness from 128 rows, else darkened by the darkness", () => {
    assert.match(said(9, column()).text, /under 128.*moves 39 steps down .*8 of the slice's 8 pixels changed/);
    assert.equal(said(9, column()).engine[0], "shade = (127 − 8) >> 0 = 119");
    const near = said(9, column({ height: 180, shade: 0, lowering: 0, darkened: 0 }));
    assert.match(near.text, /180 rows tall, 128 or more: near enough/);
    assert.equal(near.engine[0], "h = 180 > 127: shade = 0");
    assert.match(said(9, column({ darkness: 7, shade: 0, lowering: 0, darkened: 0 })).text,
                 /At darkness 7 .* comes to 0: nothing is darkened/);
  });

  test("a walk's step: its crossing so far, skipped along its lines, no wall to the edge", () => {
    const walk = [crossing(1, 1408, 544.5, 519, 0, [22, 8, 0], [21, 8, 0]),
                  crossing(1, 1472, 528.125, 535, 11, [23, 8, 11], [22, 8, 0]),
                  crossing(2, 512, 1300, 532, 0, [20, 7, 0], [20, 8, 0])];
    const first = words.stepWords(3, 1, column(), walk, entry);
    assert.match(words.plainText(first.plain), /Crossing 1 of 2: .*x = 1408 .*goes on\.$/);
    assert.equal(first.engine.length, 1);
    const last = words.stepWords(3, 2, column(), walk, entry);
    assert.equal(last.crossings.length, 2);
    assert.deepEqual(last.engine.slice(1), ["x-line 1472 at y 528.125: xzWalls[535] = 11, a wall",
                                            "xLineHitX = 2752, xLineHitY = 470.08392333984375"]);
    const ends = words.stepWords(4, 1, column({ yCaster: { ...column().yCaster, byte: 0 } }), walk,
                                 entry);
    assert.match(words.plainText(ends.plain), /this walk finds no wall\.$/);
    const along = words.stepWords(4, 0, column({ yCaster: { ...column().yCaster, cast: false } }),
                                  [], entry);
    assert.match(words.plainText(along.plain), /never crosses one, so this walk is skipped/);
  });
});
