// drawing.js: the map drawn with its textures at the zoom, the marks over it
// (problems, cells not reached, a rectangle under way, the start, the
// viewpoint with its field of view), and the engine's frame of the viewpoint,
// drawn once a display frame.
import {
  $, grid, gridContext, hooks, kCells, kFullTurn, kSide, kStartColumn, kStartRow, marks,
  marksContext, viewContext, ws,
} from "./state.js";
import { kMapSpan, kScreenHeight, kScreenWidth } from "../contract.js";
import { toModule } from "./program.js";
import { keep } from "./storage.js";

export function drawCell(i) {
  const x = (i % kSide) * ws.zoom, y = Math.floor(i / kSide) * ws.zoom;
  const v = ws.cells[i], wall = v & 63;
  if (v === 0) {
    gridContext.fillStyle = "#28282c";
    gridContext.fillRect(x, y, ws.zoom, ws.zoom);
  } else if (wall >= 1 && wall <= 16 && ws.textures[wall]) {
    gridContext.drawImage(ws.textures[wall], x, y, ws.zoom, ws.zoom);
  } else {
    gridContext.fillStyle = "#f0f";
    gridContext.fillRect(x, y, ws.zoom, ws.zoom);
  }
}
export function drawGrid() {
  grid.width = marks.width = kSide * ws.zoom;
  grid.height = marks.height = kSide * ws.zoom;
  gridContext.imageSmoothingEnabled = true;
  gridContext.imageSmoothingQuality = "medium";
  for (let i = 0; i < kCells; ++i) drawCell(i);
  drawMarks();
}
export function drawMarks() {
  const c = marksContext;
  const zoom = ws.zoom;
  c.clearRect(0, 0, marks.width, marks.height);
  c.fillStyle = "rgba(255, 160, 0, 0.35)";
  for (let i = 0; i < kCells; ++i) {
    if (ws.problems.unreached[i]) c.fillRect((i % kSide) * zoom, Math.floor(i / kSide) * zoom, zoom, zoom);
  }
  c.strokeStyle = "#ff3030";
  c.lineWidth = Math.max(1, zoom / 8);
  for (let i = 0; i < kCells; ++i) {
    if (ws.problems.marked[i]) {
      c.strokeRect((i % kSide) * zoom + 1, Math.floor(i / kSide) * zoom + 1, zoom - 2, zoom - 2);
    }
  }
  if (ws.preview) {
    c.fillStyle = "rgba(255, 255, 255, 0.35)";
    for (const i of ws.preview) c.fillRect((i % kSide) * zoom, Math.floor(i / kSide) * zoom, zoom, zoom);
  }
  // The viewpoint: a yellow disc, its field of view (60 degrees) and its facing.
  const vx = ws.view.x / 64 * zoom, vy = ws.view.y / 64 * zoom;
  const theta = ws.view.angle * 2 * Math.PI / kFullTurn;
  c.fillStyle = "rgba(255, 236, 64, 0.18)";
  c.beginPath();
  c.moveTo(vx, vy);
  c.arc(vx, vy, zoom * 4, theta - Math.PI / 6, theta + Math.PI / 6);
  c.closePath();
  c.fill();
  c.strokeStyle = c.fillStyle = "#ffec40";
  c.beginPath();
  c.arc(vx, vy, Math.max(3, zoom * 0.3), 0, 2 * Math.PI);
  c.fill();
  c.beginPath();
  c.moveTo(vx, vy);
  c.lineTo(vx + Math.cos(theta) * zoom * 1.5, vy + Math.sin(theta) * zoom * 1.5);
  c.stroke();
  // Where every walk starts, over the viewpoint so that neither hides the
  // other: a red square round cell (1, 1) and a red arrow out of it the way the
  // walk faces (east).
  const line = Math.max(2, Math.round(zoom / 6));
  const sx = kStartColumn * zoom, sy = kStartRow * zoom, mid = sy + zoom / 2;
  c.strokeStyle = c.fillStyle = "#ff3030";
  c.lineWidth = line;
  c.strokeRect(sx + line / 2, sy + line / 2, zoom - line, zoom - line);
  c.beginPath();
  c.moveTo(sx + zoom, mid);
  c.lineTo(sx + zoom * 1.6, mid);
  c.stroke();
  c.beginPath();
  c.moveTo(sx + zoom * 1.9, mid);
  c.lineTo(sx + zoom * 1.5, mid - zoom * 0.3);
  c.lineTo(sx + zoom * 1.5, mid + zoom * 0.3);
  c.closePath();
  c.fill();
  if (ws.selected >= 0) {
    c.strokeStyle = "#fff";
    c.lineWidth = Math.max(2, zoom / 5);
    c.strokeRect((ws.selected % kSide) * zoom - 2, Math.floor(ws.selected / kSide) * zoom - 2,
                 zoom + 4, zoom + 4);
  }
  for (const hook of hooks) hook.marks?.(c, zoom);
}
// The engine's frame of the viewpoint on the map as it stands.
export function drawView() {
  if (!ws.module) return; // the workshop's module stopped
  toModule();
  const pointer = ws.module._RaywalkWorkshopView(ws.view.x, ws.view.y, ws.view.angle, ws.darkness);
  if (pointer) {
    const pixels = new Uint8ClampedArray(ws.module.HEAPU8.buffer, pointer,
                                         kScreenWidth * kScreenHeight * 4);
    viewContext.putImageData(new ImageData(pixels, kScreenWidth, kScreenHeight), 0, 0);
  }
  const { x, y, angle } = ws.view;
  $("ws-view-info").textContent = "From (" + x + ", " + y + ") facing " + angle + " of " + kFullTurn +
      " (raywalk-map frame --view " + x + "," + y + "," + angle +
      (ws.darkness ? " --darkness " + ws.darkness : "") + ")";
}
let scheduled = false;
export function schedule() {
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame(() => {
    scheduled = false;
    drawView();
    drawMarks();
    window.raywalkWorkshopDrawn = (window.raywalkWorkshopDrawn || 0) + 1;
  });
}
export function setView(x, y, angle) {
  ws.view = { x: Math.max(0, Math.min(kMapSpan - 1, Math.round(x))),
              y: Math.max(0, Math.min(kMapSpan - 1, Math.round(y))),
              angle: ((Math.round(angle) % kFullTurn) + kFullTurn) % kFullTurn };
  schedule();
  keep();
}
