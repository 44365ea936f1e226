// workshop.js: the page's world workshop (raywalk.html#make, "Make a world"):
// opened with the world kept (restored with its history) or the default
// world; what the keyboard and game controllers (keys.js) get of it (`tools`)
// and what the page's tests read (window.raywalkWorkshop).
import { $, hooks, kHistoryChars, kHistoryEdits, kPictures, section, ws } from "./state.js";
import {
  defaultCells, mapText, mazeCells, ownPicture, startModule, usePictures,
} from "./program.js";
import { keep, kept, untouched } from "./storage.js";
import { keepHistory, keptHistory } from "./history.js";
import { drawMarks, drawView, setView } from "./drawing.js";
import { apply, applyPicture, historyChanged, mayThrowAway, redo, start, undo } from "./edits.js";
import {
  cancelGesture, endGesture, gesture, moveGesture, setZoom, startGesture,
} from "./pointer.js";
import { buildSlots, importFile } from "./pictures.js";
import { bundle, openFile } from "./share.js";
import { buildPalette, setBrush, setTool } from "./tools.js";

// The world kept (BEFORE, as kept() reads it) with its history, WHAT it is
// said in the note.
function restore(before, what) {
  usePictures(before.palette, before.pictures);
  const own = {};
  for (let k = -1; k < kPictures; ++k) own[k] = ownPicture(k);
  const edits = keptHistory(before.cells, own);
  if (before.name !== null) $("ws-name").value = before.name;
  start(before.cells, before.view, before.darkness);
  ws.author = before.author;
  ws.description = before.description;
  ws.undoStack = edits.undo;
  ws.redoStack = edits.redo;
  historyChanged();
  ws.dirty = before.dirty;
  keep();
  const count = (n) => n + (n === 1 ? " change" : " changes");
  const told = [];
  if (ws.undoStack.length > 0) told.push("its last " + count(ws.undoStack.length) + " to undo");
  if (ws.redoStack.length > 0) told.push(count(ws.redoStack.length) + " to redo");
  $("ws-note").textContent = what + ", as this browser kept it (" +
      before.kept.replace("T", " ").slice(0, 19) + " UTC" +
      (told.length > 0 ? ", with " + told.join(" and ") : "") +
      "). Start anew from the buttons above.";
}
// Told that another tab's world is kept: this one kept again in its place
// (the other tab is told in turn), or the other's opened here.
$("ws-keep-mine").addEventListener("click", () => {
  ws.elsewhere = false;
  ws.picturesKept = false;
  keep();
  keepHistory();
});
$("ws-take-kept").addEventListener("click", () => {
  const before = kept();
  if (!before) {
    $("ws-note").textContent = "The other tab's world can no longer be read: nothing opened.";
    return;
  }
  if (!mayThrowAway()) return;
  ws.elsewhere = false;
  restore(before, "The other tab's world");
});

let ready = null;
export function open() {
  section.hidden = false;
  if (!/(^#|&)make(&|=|$)/.test(window.location.hash)) {
    history.replaceState(null, "", window.location.href.split("#")[0] + "#make");
  }
  if (!ready) {
    ready = startModule().then(() => {
      buildPalette();
      buildSlots();
      setTool("paint");
      const before = kept();
      if (before && !untouched(before)) restore(before, "The world you were making");
      else start(defaultCells());
      ws.started = true;
      window.raywalkWorkshopReady = true;
    });
  }
  return ready;
}

// For the keyboard and game controllers (keys.js): the state, and
// the tools at a cell as the pointer uses them.
export const tools = {
  shown: () => !section.hidden && ws.module !== null,
  state: () => ({ cells: ws.cells, tool: ws.tool, brush: ws.brush, zoom: ws.zoom, view: ws.view,
                  problems: ws.problems }),
  brushName: (value) => (value === 0 ? "open floor" : "texture " + value + ", " + ws.names[value]),
  module: () => ws.module,
  setBrush, setTool, setView, setZoom, undo, redo, drawMarks,
  // P: { x, y } in world units and its { column, row }.
  startGesture, moveGesture, endGesture, cancelGesture,
  gesturing: () => gesture !== null,
  listen(hook) { hooks.push(hook); },
};

// A file dropped on the workshop but on no slot: what it could be.
export function droppedAside(file) {
  $("ws-note").textContent = /\.png$/i.test(file.name)
    ? "To make " + file.name + " a picture of the world, drop it on a texture beside the " +
      "map or on a slot under \u201cPictures of your own\u201d."
    : file.name + " is no world (.raywalk) and no picture (.png): nothing opened.";
}

// For the page's tests: the map and the viewpoint as they stand.
window.raywalkWorkshop = {
  open,
  cells: () => Array.from(ws.cells),
  set(newCells, newView, newDarkness) { start(Uint8Array.from(newCells), newView, newDarkness); },
  view: () => ({ ...ws.view, darkness: ws.darkness }),
  history: () => ({ undo: ws.undoStack.length, redo: ws.redoStack.length,
                    limits: { edits: kHistoryEdits, chars: kHistoryChars } }),
  problems: () => ws.problems,
  mapText,
  bundle,
  mazeCells: (seed) => { const maze = mazeCells(seed); return maze && Array.from(maze); },
  // One edit of one cell, as a click makes it (bench/page_bench.mjs times
  // it with what the next display frame then draws).
  edit(cell, value) { apply([[cell, value]]); },
  openFile,
  droppedAside,
  importFile,
  ownPicture,
  // Picture K becomes INDICES (null: the built-in one), as an edit.
  picture(k, indices) { applyPicture(k, indices && Uint8Array.from(indices), null); },
  drawView,
  drawMarks,
  module: () => ws.module,
};
