// pointer.js: the map under the pointer (mouse, pen or touch through Pointer
// Events): the tool's gesture (a stroke, a line with Shift, a rectangle, a
// fill, the viewpoint carried), the right button's pan, two fingers' pinch
// (pan and zoom), the wheel's zoom and turn. The keyboard's cursor and game
// controllers (keys.js) make the same gestures.
import { gridBox, hooks, kSide, kTurnStep, marks, ws } from "./state.js";
import { floodCells, lineCells, rectangleCells } from "./geometry.js";
import { drawCell, drawGrid, drawMarks, schedule, setView } from "./drawing.js";
import { findProblems } from "./problems.js";
import { apply } from "./edits.js";

const painted = (list) => list.map((i) => [i, ws.brush]);

function at(event) {
  const box = marks.getBoundingClientRect();
  const px = (event.clientX - box.left) * marks.width / box.width;
  const py = (event.clientY - box.top) * marks.height / box.height;
  return { x: px / ws.zoom * 64, y: py / ws.zoom * 64,
           column: Math.max(0, Math.min(kSide - 1, Math.floor(px / ws.zoom))),
           row: Math.max(0, Math.min(kSide - 1, Math.floor(py / ws.zoom))) };
}
export let gesture = null;
let lastCell = null; // the last cell painted, where a Shift+click's line starts
// Fingers on the grid: one paints (or does what the tool does); a second
// takes back what the first began and makes the two a pinch, which pans and
// zooms the grid and never paints. A finger left after a pinch does nothing.
const touches = new Map(); // pointer id -> where it is (client coordinates)
let pinch = null;
marks.addEventListener("pointerdown", (event) => {
  if (!ws.module) return;
  event.preventDefault();
  marks.setPointerCapture(event.pointerId);
  marks.focus({ preventScroll: true });
  for (const hook of hooks) hook.pointer?.(at(event));
  if (event.pointerType === "touch") {
    touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (touches.size > 1) {
      cancelGesture();
      startPinch();
      return;
    }
  }
  const p = at(event);
  if (event.button === 1 || event.button === 2) {
    gesture = { kind: "pan", x: event.clientX, y: event.clientY,
                left: gridBox.scrollLeft, top: gridBox.scrollTop };
  } else {
    startGesture(p, event.shiftKey);
  }
});
// What the tool does where the pointer (or the keyboard's cursor, or a
// game controller's: keys.js) goes down at P, moves on to P and is
// lifted (endGesture).
export function startGesture(p, shift) {
  if (ws.tool === "view") {
    gesture = { kind: "view", from: ws.view };
    setView(p.x, p.y, ws.view.angle);
  } else if (ws.tool === "paint") {
    const from = shift && lastCell ? lastCell : p;
    gesture = { kind: "paint", last: p, changes: new Map(), before: new Map() };
    for (const i of lineCells(from.column, from.row, p.column, p.row)) {
      gesture.changes.set(i, ws.brush);
    }
    paintNow();
  } else if (ws.tool === "rect" || ws.tool === "hollow") {
    gesture = { kind: "rect", from: p, to: p };
    ws.preview = rectangleCells(p, p, ws.tool === "hollow");
    drawMarks();
  } else if (ws.tool === "fill") {
    gesture = { kind: "fill", at: p }; // filled when the pointer is lifted
  }
}
// A stroke paints as it goes; the whole stroke is one edit.
function paintNow() {
  let any = false;
  for (const [i, value] of gesture.changes) {
    if (!gesture.before.has(i)) gesture.before.set(i, ws.cells[i]);
    if (ws.cells[i] !== value) {
      ws.cells[i] = value;
      drawCell(i);
      any = true;
    }
  }
  if (any) {
    findProblems();
    schedule();
  }
}
marks.addEventListener("pointermove", (event) => {
  if (touches.has(event.pointerId)) {
    touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (pinch) {
      movePinch();
      return;
    }
  }
  if (!gesture) return;
  if (gesture.kind === "pan") {
    gridBox.scrollLeft = gesture.left - (event.clientX - gesture.x);
    gridBox.scrollTop = gesture.top - (event.clientY - gesture.y);
  } else {
    moveGesture(at(event));
  }
});
export function moveGesture(p) {
  if (gesture.kind === "view") {
    setView(p.x, p.y, ws.view.angle);
  } else if (gesture.kind === "paint") {
    for (const i of lineCells(gesture.last.column, gesture.last.row, p.column, p.row)) {
      gesture.changes.set(i, ws.brush);
    }
    gesture.last = p;
    paintNow();
  } else if (gesture.kind === "rect") {
    gesture.to = p;
    ws.preview = rectangleCells(gesture.from, p, ws.tool === "hollow");
    drawMarks();
  }
}
export function endGesture() {
  if (!gesture) return;
  const done = gesture;
  gesture = null;
  if (done.kind === "paint") {
    // Back to the cells as they were, then the stroke as one edit.
    for (const [i, value] of done.before) ws.cells[i] = value;
    apply(done.changes);
    lastCell = done.last;
  } else if (done.kind === "rect") {
    ws.preview = null;
    apply(painted(rectangleCells(done.from, done.to, ws.tool === "hollow")));
    drawMarks();
  } else if (done.kind === "fill") {
    apply(painted(floodCells(ws.cells, done.at.column + done.at.row * kSide)));
  }
}
// The gesture under way taken back, as if it had not begun.
export function cancelGesture() {
  if (!gesture) return;
  const done = gesture;
  gesture = null;
  if (done.kind === "paint") {
    for (const [i, value] of done.before) {
      ws.cells[i] = value;
      drawCell(i);
    }
    findProblems();
    schedule();
  } else if (done.kind === "rect") {
    ws.preview = null;
    drawMarks();
  } else if (done.kind === "view") {
    setView(done.from.x, done.from.y, done.from.angle);
  }
}
function pointerEnded(event) {
  if (touches.delete(event.pointerId) && pinch) {
    if (touches.size > 1) startPinch();
    else pinch = null;
    return;
  }
  endGesture();
}
marks.addEventListener("pointerup", pointerEnded);
marks.addEventListener("pointercancel", pointerEnded);

// A pinch: the point of the map between the first two fingers stays between
// them, at the zoom their spread gives.
function pinchOf() {
  const [a, b] = touches.values();
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2,
           spread: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)) };
}
function startPinch() {
  const now = pinchOf();
  const box = marks.getBoundingClientRect();
  const scale = marks.width / box.width; // canvas pixels a CSS pixel
  pinch = { spread: now.spread, zoom: ws.zoom, scale, column: (now.x - box.left) * scale / ws.zoom,
            row: (now.y - box.top) * scale / ws.zoom };
}
function movePinch() {
  const now = pinchOf();
  const next = Math.max(4, Math.min(32, Math.round(pinch.zoom * now.spread / pinch.spread)));
  if (next !== ws.zoom) {
    ws.zoom = next;
    drawGrid();
  }
  const box = gridBox.getBoundingClientRect();
  gridBox.scrollLeft = pinch.column * ws.zoom / pinch.scale -
                       (now.x - box.left - gridBox.clientLeft);
  gridBox.scrollTop = pinch.row * ws.zoom / pinch.scale - (now.y - box.top - gridBox.clientTop);
}
marks.addEventListener("contextmenu", (event) => event.preventDefault());
marks.addEventListener("wheel", (event) => {
  if (event.ctrlKey) {
    event.preventDefault();
    setZoom(ws.zoom + (event.deltaY < 0 ? 2 : -2));
  } else if (ws.tool === "view" || event.altKey) {
    event.preventDefault();
    setView(ws.view.x, ws.view.y, ws.view.angle + Math.sign(event.deltaY) * kTurnStep);
  }
}, { passive: false });

export function setZoom(value) {
  const next = Math.max(4, Math.min(32, value));
  if (next === ws.zoom) return;
  const middleX = (gridBox.scrollLeft + gridBox.clientWidth / 2) / ws.zoom;
  const middleY = (gridBox.scrollTop + gridBox.clientHeight / 2) / ws.zoom;
  ws.zoom = next;
  drawGrid();
  gridBox.scrollLeft = middleX * ws.zoom - gridBox.clientWidth / 2;
  gridBox.scrollTop = middleY * ws.zoom - gridBox.clientHeight / 2;
}
