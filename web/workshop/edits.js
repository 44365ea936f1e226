// edits.js: every change of the world as an edit, undone and redone: cells
// painted, a picture of one's own (or the built-in one back), the palette
// fitted with the pictures it made; a world started; what follows a change
// (the problems found, the views drawn, the world and its history kept).
import { $, hooks, ws } from "./state.js";
import { ownPicture, readTextures, toProgram } from "./program.js";
import { keep } from "./storage.js";
import { keepHistory } from "./history.js";
import { drawCell, drawGrid, schedule } from "./drawing.js";
import { findProblems } from "./problems.js";

// An edit: the cells it changed with their values before and after, a
// picture (K) with its palette indices before and after (null: the
// built-in), or the palette fitted: a group of such (K -1 the palette) made
// and undone together.
export function apply(changes) {
  if (!ws.module) return; // the workshop's module stopped
  const edit = { indices: [], before: [], after: [] };
  for (const [i, value] of changes) {
    if (ws.cells[i] === value) continue;
    edit.indices.push(i);
    edit.before.push(ws.cells[i]);
    edit.after.push(value);
  }
  if (edit.indices.length === 0) return;
  ws.undoStack.push(edit);
  ws.redoStack = [];
  setCells(edit.indices, edit.after);
}
function setCells(indices, values) {
  for (let k = 0; k < indices.length; ++k) {
    ws.cells[indices[k]] = values[k];
    drawCell(indices[k]);
  }
  ws.dirty = true;
  changed();
}
export function applyPicture(k, after, from) {
  if (!ws.module) return;
  const before = ownPicture(k);
  if (!before && !after) return;
  ws.undoStack.push({ picture: k, before, after, from });
  ws.redoStack = [];
  setPicture(k, after, from);
}
export function undo() {
  if (!ws.module) return;
  const edit = ws.undoStack.pop();
  if (!edit) return;
  ws.redoStack.push(edit);
  if (edit.group !== undefined) setPictures(edit.group, "before");
  else if (edit.picture !== undefined) setPicture(edit.picture, edit.before, null);
  else setCells(edit.indices, edit.before);
}
export function redo() {
  if (!ws.module) return;
  const edit = ws.redoStack.pop();
  if (!edit) return;
  ws.undoStack.push(edit);
  if (edit.group !== undefined) setPictures(edit.group, "after");
  else if (edit.picture !== undefined) setPicture(edit.picture, edit.after, edit.from);
  else setCells(edit.indices, edit.after);
}
// Something changed: the problems at once, the view and the marks at the
// next display frame, the world and its history kept.
function changed() {
  findProblems();
  schedule();
  keep();
  historyChanged();
}
export function historyChanged() {
  keepHistory();
  $("ws-undo").disabled = ws.undoStack.length === 0;
  $("ws-redo").disabled = ws.redoStack.length === 0;
}
export function start(newCells, newView, newDarkness) {
  ws.cells = newCells;
  ws.dropped = [];
  ws.messages = [];
  $("ws-fit-report").textContent = "";
  $("ws-fit-details").hidden = true;
  $("ws-fit-done").textContent = "";
  ws.converted = [];
  picturesChanged();
  ws.view = newView || { x: 96, y: 96, angle: 0 };
  ws.darkness = newDarkness || 0;
  $("ws-darkness").value = String(ws.darkness);
  ws.undoStack = [];
  ws.redoStack = [];
  ws.dirty = false;
  ws.selected = -1;
  drawGrid();
  changed();
}
export function mayThrowAway() {
  return !ws.dirty || window.confirm("Throw away the changes to the world you are making?");
}
// Picture K becomes INDICES (null: the built-in one), made FROM a PNG
// dropped (or null).
function setPicture(k, indices, from) {
  toProgram(k, indices);
  ws.module._RaywalkWorkshopUse();
  ws.dropped[k] = from;
  ws.messages[k] = "";
  ws.converted[k] = false;
  ws.dirty = true;
  picturesChanged();
  if (k > 0) drawGrid();
  changed();
}
// The pictures (and the palette) of a palette fitted as they were (SIDE
// "before") or were made ("after"), each slot's PNG kept beside it.
export function setPictures(group, side) {
  for (const part of group) {
    toProgram(part.picture, part[side]);
    if (part.picture >= 0) {
      ws.messages[part.picture] = "";
      ws.converted[part.picture] = side === "after";
    }
  }
  ws.module._RaywalkWorkshopUse();
  ws.dirty = true;
  picturesChanged();
  drawGrid();
  changed();
}
function picturesChanged() {
  ws.picturesKept = false;
  readTextures();
  for (const hook of hooks) hook.pictures?.();
}
