// program.js: the workshop's own module of the program, which runs no walk
// (tools/page.cpp's RaywalkWorkshop* exports): started once, it draws the
// workshop's views, reads the world's pictures back, makes the default world
// and a seed's maze, and holds the world's palette and pictures of its own.
import { startProgram } from "../page/program.js";
import { $, kCells, kPictures, pictureHeight, pictureWidth, ws } from "./state.js";

export function moduleText(pointer) {
  const heap = ws.module.HEAPU8;
  let end = pointer;
  while (heap[end] !== 0) ++end;
  return new TextDecoder().decode(heap.subarray(pointer, end));
}
export function startModule() {
  let stopped = false; // its note then stays the one saying so
  const quiet = new Proxy({ hashes: false }, { get: (target, name) =>
    (name in target ? target[name] : () => {}) });
  return startProgram({
    noInitialRun: true,
    raywalkPage: quiet,
    raywalkTest: null,
    raywalkSettings: { workshop: "1" },
    arguments: [],
    print() {},
    printErr(line) {
      if (!stopped) $("ws-note").textContent = line;
    },
    // A module that stopped is never called again: the workshop draws and
    // changes nothing more, and a reload offers the world as it was kept.
    onAbort(what) {
      stopped = true;
      ws.module = null;
      $("ws-note").textContent = "The workshop stopped: " + what + ". Reload the page to go " +
          "on with the world as this browser kept it.";
    },
  }).then((m) => {
    ws.module = m;
    for (let wall = 1; wall <= 16; ++wall) {
      const canvas = document.createElement("canvas");
      canvas.width = canvas.height = 64;
      ws.textures[wall] = canvas;
      ws.names[wall] = moduleText(m._RaywalkWorkshopTextureName(wall));
    }
    readTextures();
  });
}
// The world's picture K as the program reads it back from the world's set.
export function pictureImage(k) {
  const pointer = ws.module._RaywalkWorkshopPicture(k);
  if (!pointer) return null;
  const size = pictureWidth(k) * pictureHeight(k) * 4;
  return new ImageData(new Uint8ClampedArray(ws.module.HEAPU8.buffer, pointer, size).slice(),
                       pictureWidth(k), pictureHeight(k));
}
export function readTextures() {
  for (let wall = 1; wall <= 16; ++wall) {
    const image = pictureImage(wall);
    if (image) ws.textures[wall].getContext("2d").putImageData(image, 0, 0);
  }
}
export function defaultCells() {
  ws.module._RaywalkWorkshopDefaultMap();
  const at = ws.module._RaywalkWorkshopCells();
  return ws.module.HEAPU8.slice(at, at + kCells);
}
export function toModule() {
  ws.module.HEAPU8.set(ws.cells, ws.module._RaywalkWorkshopCells());
}
export function mapText() {
  toModule();
  return moduleText(ws.module._RaywalkWorkshopMapText());
}
// The maze of a seed (its decimal digits) as raywalk-map maze --seed makes
// it (tools/world/maze.h); null, with the program's message in the note,
// for a seed that is none.
export function mazeCells(seed) {
  const text = new TextEncoder().encode(String(seed) + "\0");
  const at = ws.module._malloc(text.length);
  ws.module.HEAPU8.set(text, at);
  const made = ws.module._RaywalkWorkshopMaze(at);
  ws.module._free(at);
  const cells = ws.module._RaywalkWorkshopCells();
  return made ? ws.module.HEAPU8.slice(cells, cells + kCells) : null;
}
// The world's own picture K (K -1: its palette) as the program holds it
// (palette indices, row by row), or null for the built-in one.
export function ownPicture(k) {
  const pointer = ws.module._RaywalkWorkshopOwnPicture(k);
  const size = k < 0 ? 768 : pictureWidth(k) * pictureHeight(k);
  return pointer ? ws.module.HEAPU8.slice(pointer, pointer + size) : null;
}
export function toProgram(k, bytes) {
  if (bytes) ws.module.HEAPU8.set(bytes, ws.module._RaywalkWorkshopBuffer());
  return ws.module._RaywalkWorkshopSetPicture(k, bytes ? 1 : 0) === 1;
}
// The world's palette and pictures all at once (null: the built-in ones);
// false, with them all built-in, when the program refuses them.
export function usePictures(palette, pictures) {
  let ok = toProgram(-1, palette);
  for (let k = 0; k < kPictures; ++k) ok = toProgram(k, pictures[k] || null) && ok;
  if (ok && ws.module._RaywalkWorkshopUse() === 1) return true;
  toProgram(-1, null);
  for (let k = 0; k < kPictures; ++k) toProgram(k, null);
  ws.module._RaywalkWorkshopUse();
  return false;
}
