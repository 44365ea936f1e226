// tools.js: the palette of brushes (open floor, the 16 textures) and the
// drawing tools, their keys, the buttons around the map (undo, redo, zoom,
// turn, darkness), the worlds to start from and "Walk it".
import { $, hooks, kTurnStep, marks, section, ws } from "./state.js";
import { defaultCells, mazeCells, usePictures } from "./program.js";
import { roomCells } from "./geometry.js";
import { keep } from "./storage.js";
import { schedule, setView } from "./drawing.js";
import { mayThrowAway, redo, start, undo } from "./edits.js";
import { setZoom } from "./pointer.js";
import { dropTarget } from "./pictures.js";
import { bundle } from "./share.js";
import { walkWorld } from "../page/walk.js";

// Keys: 0 open floor, 1..9 and A..G textures 1 to 16 (as hexadecimal, G for 16).
const brushKeys = "0123456789ABCDEFG".split("");
export function buildPalette() {
  const palette = $("ws-palette");
  palette.textContent = "";
  for (let value = 0; value <= 16; ++value) {
    const button = document.createElement("button");
    button.dataset.brush = String(value);
    const swatch = value === 0 ? document.createElement("span") : document.createElement("canvas");
    swatch.className = "swatch";
    if (value > 0) swatch.width = swatch.height = 32;
    button.appendChild(swatch);
    const label = document.createElement("span");
    label.innerHTML = "<kbd>" + brushKeys[value] + "</kbd> ";
    const name = document.createElement("span");
    name.className = "ws-brush-name";
    name.textContent = value === 0 ? "open floor" : value + " " + ws.names[value];
    label.appendChild(name);
    button.appendChild(label);
    button.title = value === 0 ? "Open floor (key 0)"
      : "Texture " + value + ", " + ws.names[value] + " (key " + brushKeys[value] + ")";
    button.addEventListener("click", () => setBrush(value));
    if (value > 0) {
      button.title += "; drop a 64 x 64 PNG here for a texture of your own";
      dropTarget(button, value);
    }
    palette.appendChild(button);
  }
  setBrush(ws.brush);
  drawSwatches();
}
export function drawSwatches() {
  for (const button of $("ws-palette").children) {
    const value = Number(button.dataset.brush);
    const swatch = button.firstChild;
    if (value > 0 && swatch.getContext) {
      const c = swatch.getContext("2d");
      c.imageSmoothingEnabled = true;
      c.clearRect(0, 0, 32, 32);
      c.drawImage(ws.textures[value], 0, 0, 32, 32);
    }
  }
}
export function setBrush(value) {
  ws.brush = value;
  // Named under the swatches where they show no names (a narrow screen).
  $("ws-palette").dataset.chosen = value === 0 ? "open floor" : value + " " + ws.names[value];
  for (const button of $("ws-palette").children) {
    button.classList.toggle("chosen", Number(button.dataset.brush) === value);
    button.setAttribute("aria-pressed", String(Number(button.dataset.brush) === value));
  }
}
const toolKeys = { p: "paint", r: "rect", h: "hollow", k: "fill", v: "view" };
export function setTool(name) {
  ws.tool = name;
  for (const button of document.querySelectorAll("#ws-tools button")) {
    button.classList.toggle("chosen", button.dataset.tool === name);
    button.setAttribute("aria-pressed", String(button.dataset.tool === name));
  }
  marks.style.cursor = name === "view" ? "move" : "crosshair";
}
for (const button of document.querySelectorAll("#ws-tools button")) {
  button.addEventListener("click", () => setTool(button.dataset.tool));
}
document.addEventListener("keydown", (event) => {
  if (section.hidden || event.target.tagName === "INPUT") return;
  const key = event.key.length === 1 ? event.key.toUpperCase() : event.key;
  if (event.ctrlKey || event.metaKey) {
    if (key === "Z" && !event.shiftKey) undo();
    else if (key === "Y" || (key === "Z" && event.shiftKey)) redo();
    else return;
  } else if (event.altKey) {
    return;
  } else if (brushKeys.includes(key)) {
    setBrush(brushKeys.indexOf(key));
  } else if (toolKeys[key.toLowerCase()]) {
    setTool(toolKeys[key.toLowerCase()]);
  } else if (key === "[" || key === "]") {
    setView(ws.view.x, ws.view.y, ws.view.angle + (key === "]" ? kTurnStep : -kTurnStep));
  } else if (key === "+" || key === "=") {
    setZoom(ws.zoom + 2);
  } else if (key === "-") {
    setZoom(ws.zoom - 2);
  } else {
    return;
  }
  event.preventDefault();
});
$("ws-undo").addEventListener("click", undo);
$("ws-redo").addEventListener("click", redo);
$("ws-zoom-in").addEventListener("click", () => setZoom(ws.zoom + 2));
$("ws-zoom-out").addEventListener("click", () => setZoom(ws.zoom - 2));
const turn = (by) => setView(ws.view.x, ws.view.y, ws.view.angle + by);
$("ws-turn-left").addEventListener("click", () => turn(-kTurnStep));
$("ws-turn-right").addEventListener("click", () => turn(kTurnStep));
$("ws-darkness").addEventListener("input", () => {
  const value = Number($("ws-darkness").value);
  if (Number.isInteger(value) && value >= 0 && value <= 64) {
    ws.darkness = value;
    schedule();
    keep();
  }
});
// A world started anew has the built-in pictures.
function startAnew(newCells) {
  usePictures(null, []);
  ws.author = ws.description = "";
  start(newCells);
}
$("ws-new-default").addEventListener("click", () => {
  if (mayThrowAway()) startAnew(defaultCells());
});
$("ws-new-room").addEventListener("click", () => { if (mayThrowAway()) startAnew(roomCells()); });
$("ws-new-maze").addEventListener("click", () => {
  $("ws-note").textContent = "";
  const maze = mazeCells($("ws-seed").value.trim());
  if (maze && mayThrowAway()) startAnew(maze);
});
$("ws-seed").addEventListener("keydown", (event) => {
  if (event.key === "Enter") $("ws-new-maze").click();
});
$("ws-walk").addEventListener("click", () => {
  const made = bundle();
  if (!made) return;
  section.hidden = true;
  walkWorld({ label: made.file, bytes: made.bytes }, () => {
    section.hidden = false;
    $("walk-bar").hidden = $("world-bar").hidden = true;
  });
});
// The swatches follow the world's pictures.
hooks.push({ pictures: drawSwatches });
