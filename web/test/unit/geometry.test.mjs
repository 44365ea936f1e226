// geometry.test.mjs: the cells the workshop's tools reach (web/workshop/geometry.js):
// lines, filled and hollow rectangles, flood fill and the walled room.
import test from "node:test";
import assert from "node:assert/strict";
import { floodCells, lineCells, rectangleCells, roomCells } from "../../workshop/geometry.js";

const kSide = 64;
const cell = (column, row) => column + row * kSide;
const columnRow = (i) => [i % kSide, Math.floor(i / kSide)];

test("a line is one cell a step along its longer axis, with no gap, either way round", () => {
  for (const [from, to, length] of [
    [[5, 5], [5, 5], 1], [[0, 0], [3, 0], 4], [[2, 9], [2, 1], 9], [[0, 0], [3, 3], 4],
    [[0, 0], [7, 2], 8], [[63, 0], [0, 63], 64], [[10, 3], [4, 5], 7],
  ]) {
    const line = lineCells(...from, ...to);
    assert.equal(line.length, length, `${from} to ${to}`);
    assert.equal(line[0], cell(...from));
    assert.equal(line.at(-1), cell(...to));
    for (let k = 1; k < line.length; ++k) {
      const [[c0, r0], [c1, r1]] = [columnRow(line[k - 1]), columnRow(line[k])];
      assert.ok(Math.max(Math.abs(c1 - c0), Math.abs(r1 - r0)) === 1, `${from} to ${to}: a gap`);
    }
    assert.deepEqual(new Set(lineCells(...to, ...from)).size, new Set(line).size);
  }
});

test("a rectangle is every cell between its corners, a hollow one its edge alone", () => {
  const at = (column, row) => ({ column, row });
  for (const [a, b, filled, hollow] of [
    [at(2, 3), at(4, 4), 6, 6], [at(4, 4), at(2, 3), 6, 6], [at(0, 0), at(2, 2), 9, 8],
    [at(7, 7), at(7, 7), 1, 1], [at(1, 5), at(9, 5), 9, 9], [at(0, 0), at(63, 63), 4096, 252],
  ]) {
    const full = rectangleCells(a, b, false);
    const edge = rectangleCells(a, b, true);
    assert.equal(full.length, filled, `${JSON.stringify([a, b])} filled`);
    assert.equal(edge.length, hollow, `${JSON.stringify([a, b])} hollow`);
    assert.ok(edge.every((i) => full.includes(i)));
    assert.equal(new Set(full).size, full.length, "no cell twice");
  }
  assert.ok(!rectangleCells(at(0, 0), at(2, 2), true).includes(cell(1, 1)), "the middle stays");
});

test("a fill takes the cells of one value that touch by their sides, within the map", () => {
  const map = roomCells();
  // A wall of 2 along row 10 from column 1 to 40, and a 2 at (41, 11), at its corner alone.
  for (let c = 1; c <= 40; ++c) map[cell(c, 10)] = 2;
  map[cell(41, 11)] = 2;
  const wall = floodCells(map, cell(1, 10));
  assert.equal(wall.length, 40);
  assert.ok(!wall.includes(cell(41, 11)), "a corner is no side");
  assert.equal(floodCells(map, cell(41, 11)).length, 1);
  // The open floor, joined round the wall's end.
  const open = floodCells(map, cell(5, 5));
  assert.equal(open.length, 62 * 62 - 41);
  assert.ok(open.every((i) => map[i] === 0));
  // The wall across the room: the rows above it alone.
  for (let c = 41; c <= 62; ++c) map[cell(c, 10)] = 2;
  const top = floodCells(map, cell(5, 5));
  assert.equal(top.length, 62 * 9);
  assert.ok(top.every((i) => columnRow(i)[1] < 10));
  // The border, reached from a corner.
  assert.equal(floodCells(map, 0).length, 252);
  // An open map from its last cell: every cell once, none off the map.
  const all = floodCells(new Uint8Array(kSide * kSide), kSide * kSide - 1);
  assert.equal(all.length, kSide * kSide);
  assert.equal(new Set(all).size, kSide * kSide);
});

test("the walled room is wall 1 all round and open inside", () => {
  const room = roomCells();
  for (let i = 0; i < kSide * kSide; ++i) {
    const [c, r] = columnRow(i);
    const edge = c === 0 || r === 0 || c === kSide - 1 || r === kSide - 1;
    assert.equal(room[i], edge ? 1 : 0, `cell (${c}, ${r})`);
  }
});
