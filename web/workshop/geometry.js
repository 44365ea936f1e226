// geometry.js: the cells the drawing tools reach, pure functions of the map
// (64 x 64 cells, row by row): a line, a filled or hollow rectangle, a flood
// fill, and the empty walled room to start from.
import { kCells, kSide } from "./state.js";

export function roomCells() {
  const room = new Uint8Array(kCells);
  for (let i = 0; i < kSide; ++i) {
    room[i] = room[i + (kSide - 1) * kSide] = room[i * kSide] = room[i * kSide + kSide - 1] = 1;
  }
  return room;
}

// The cells of a line from (c0, r0) to (c1, r1), one a step along the longer axis.
export function lineCells(c0, r0, c1, r1) {
  const steps = Math.max(Math.abs(c1 - c0), Math.abs(r1 - r0));
  const out = [];
  for (let k = 0; k <= steps; ++k) {
    const t = steps === 0 ? 0 : k / steps;
    out.push(Math.round(c0 + (c1 - c0) * t) + Math.round(r0 + (r1 - r0) * t) * kSide);
  }
  return out;
}
export function rectangleCells(a, b, hollow) {
  const out = [];
  const [c0, c1] = [Math.min(a.column, b.column), Math.max(a.column, b.column)];
  const [r0, r1] = [Math.min(a.row, b.row), Math.max(a.row, b.row)];
  for (let r = r0; r <= r1; ++r) {
    for (let c = c0; c <= c1; ++c) {
      if (!hollow || r === r0 || r === r1 || c === c0 || c === c1) out.push(c + r * kSide);
    }
  }
  return out;
}
// The cells of the value at `from` that reach it across sides.
export function floodCells(cells, from) {
  const value = cells[from];
  const seen = new Uint8Array(kCells);
  const todo = [from];
  seen[from] = 1;
  const out = [];
  while (todo.length > 0) {
    const i = todo.pop();
    out.push(i);
    const c = i % kSide, r = Math.floor(i / kSide);
    for (const [nc, nr] of [[c - 1, r], [c + 1, r], [c, r - 1], [c, r + 1]]) {
      const n = nc + nr * kSide;
      if (nc >= 0 && nr >= 0 && nc < kSide && nr < kSide && !seen[n] && cells[n] === value) {
        seen[n] = 1;
        todo.push(n);
      }
    }
  }
  return out;
}
