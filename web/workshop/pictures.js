// pictures.js: pictures of one's own. A PNG dropped or chosen for a texture's
// slot or the title's is brought into the world's palette by the program, as
// raywalk-assets --texture and --title bring it in (an edit); Dither brings
// the PNGs in again; the palette fitted to the pictures as raywalk-assets
// --fit-palette fits it; the slots show each picture and its PNG.
import { $, hooks, kPictures, pictureHeight, pictureWidth, ws } from "./state.js";
import { moduleText, ownPicture, pictureImage } from "./program.js";
import { applyPicture, setPictures } from "./edits.js";
import { kPngFileLimit } from "../contract.js";

// A PNG file for picture K, brought in by the program as raywalk-assets
// brings it in; a file it cannot take gets its message beside the slot,
// and nothing else changes.
export async function importFile(k, file) {
  if (!file || !ws.module) return;
  // A file too long for any PNG is refused by its size alone, unread.
  const bytes = file.size > kPngFileLimit ? null : new Uint8Array(await file.arrayBuffer());
  importPng(k, file.name, bytes, file.size);
  window.raywalkWorkshopImports = (window.raywalkWorkshopImports || 0) + 1;
}
function importPng(k, name, bytes, size) {
  const label = new TextEncoder().encode(name + "\0");
  const length = bytes ? bytes.length : 0;
  const at = ws.module._malloc(length + label.length);
  if (bytes) ws.module.HEAPU8.set(bytes, at);
  ws.module.HEAPU8.set(label, at + length);
  const message = moduleText(ws.module._RaywalkWorkshopImport(
      k, at, size, $("ws-dither").checked ? 1 : 0, at + length));
  ws.module._free(at);
  if (message !== "") {
    ws.messages[k] = message;
    showSlots();
    return;
  }
  const pixels = pictureWidth(k) * pictureHeight(k);
  const indices = ws.module._RaywalkWorkshopImported();
  const image = ws.module._RaywalkWorkshopDropped();
  // How far the picture landed from the PNG (the importer's measure): far, it
  // is said beside the slot.
  applyPicture(k, ws.module.HEAPU8.slice(indices, indices + pixels), {
    name, bytes,
    image: new ImageData(
      new Uint8ClampedArray(ws.module.HEAPU8.buffer, image, 4 * pixels).slice(),
      pictureWidth(k), pictureHeight(k)),
    off: ws.module._RaywalkWorkshopImportOff(), far: ws.module._RaywalkWorkshopImportFar() !== 0 });
}
// Dither ticked or unticked: the pictures made from a PNG dropped are made
// from it again (a change each).
$("ws-dither").addEventListener("change", () => {
  if (!ws.module) return;
  for (let k = 0; k < kPictures; ++k) {
    const png = ws.dropped[k];
    if (png) importPng(k, png.name, png.bytes, png.bytes.length);
  }
});
// The palette fitted to the pictures, as raywalk-assets --fit-palette fits
// it (--dither when Dither is ticked): each PNG dropped as it was decoded,
// every other picture as the world has it; the palette and every picture
// made in it one edit, and the fitting's account of each picture beside the
// button.
function fitPalette() {
  if (!ws.module) return;
  for (let k = 0; k < kPictures; ++k) {
    if (!ws.dropped[k]) continue;
    const rgba = ws.dropped[k].image.data;
    const label = new TextEncoder().encode(ws.dropped[k].name + "\0");
    const at = ws.module._malloc(rgba.length + label.length);
    ws.module.HEAPU8.set(rgba, at);
    ws.module.HEAPU8.set(label, at + rgba.length);
    ws.module._RaywalkWorkshopFitPicture(k, at, at + rgba.length);
    ws.module._free(at);
  }
  const report = ws.module._RaywalkWorkshopFit($("ws-dither").checked ? 1 : 0);
  if (!report) return; // the program's message is in the note
  const fitted = (k) => {
    const pointer = ws.module._RaywalkWorkshopFitted(k);
    const size = k < 0 ? 768 : pictureWidth(k) * pictureHeight(k);
    return ws.module.HEAPU8.slice(pointer, pointer + size);
  };
  const same = (a, b) => a !== null && a.length === b.length && a.every((v, i) => v === b[i]);
  const group = [];
  for (let k = -1; k < kPictures; ++k) {
    const before = ownPicture(k);
    const after = fitted(k);
    if (!same(before, after)) group.push({ picture: k, before, after });
  }
  $("ws-fit-report").textContent = moduleText(report);
  $("ws-fit-details").hidden = false;
  $("ws-fit-done").textContent = group.length === 0
    ? "The palette fits the pictures already: nothing changed."
    : "Every picture, the built-in ones too, was converted to the new palette (each slot " +
      "says so); Undo takes the fitting back.";
  if (group.length === 0) return;
  const edit = { group };
  ws.undoStack.push(edit);
  ws.redoStack = [];
  setPictures(group, "after");
}
$("ws-fit").addEventListener("click", fitPalette);
// ELEMENT takes a PNG dropped on it for picture K.
export function dropTarget(element, k) {
  element.addEventListener("dragover", (event) => {
    event.preventDefault();
    event.stopPropagation();
    element.classList.add("drop-here");
  });
  element.addEventListener("dragleave", () => element.classList.remove("drop-here"));
  element.addEventListener("drop", (event) => {
    event.preventDefault();
    event.stopPropagation();
    element.classList.remove("drop-here");
    document.body.classList.remove("dropping");
    importFile(k, event.dataTransfer.files[0]);
  });
}
// The slots: each picture as the world has it, the PNG it was made from
// beside it as dropped, a file button, the built-in picture back, and the
// importer's message.
export function buildSlots() {
  const list = $("ws-slots");
  list.textContent = "";
  for (let k = 0; k < kPictures; ++k) {
    const slot = document.createElement("div");
    slot.className = "ws-slot" + (k === 0 ? " ws-title-slot" : "");
    slot.dataset.picture = String(k);
    slot.title = "Drop a PNG of " + (k === 0 ? "320 \u00d7 200" : "64 \u00d7 64") +
                 " pixels here, or choose one";
    const name = document.createElement("div");
    name.className = "ws-slot-name";
    name.textContent = k === 0 ? "Title, 320 \u00d7 200" : k + " " + ws.names[k];
    const pictures = document.createElement("div");
    pictures.className = "ws-slot-pictures";
    for (const [kind, caption] of [["dropped", "your PNG"], ["own", ""]]) {
      const figure = document.createElement("figure");
      figure.className = kind;
      const canvas = document.createElement("canvas");
      canvas.width = pictureWidth(k);
      canvas.height = pictureHeight(k);
      const text = document.createElement("figcaption");
      text.textContent = caption;
      figure.append(canvas, text);
      pictures.appendChild(figure);
    }
    const buttons = document.createElement("div");
    buttons.className = "ws-slot-buttons";
    const choose = document.createElement("label");
    choose.className = "ws-choose";
    choose.textContent = "Choose a PNG";
    const input = document.createElement("input");
    input.type = "file";
    input.accept = ".png,image/png";
    input.addEventListener("change", () => {
      importFile(k, input.files[0]);
      input.value = "";
    });
    choose.appendChild(input);
    const builtIn = document.createElement("button");
    builtIn.className = "ws-built-in";
    builtIn.textContent = "Built-in";
    builtIn.title = "Put the built-in picture back (undone with Undo)";
    builtIn.addEventListener("click", () => applyPicture(k, null, null));
    buttons.append(choose, builtIn);
    const message = document.createElement("div");
    message.className = "ws-slot-message";
    message.setAttribute("role", "alert");
    const note = document.createElement("div");
    note.className = "ws-slot-note";
    note.setAttribute("role", "status");
    slot.append(name, pictures, buttons, message, note);
    dropTarget(slot, k);
    list.appendChild(slot);
  }
  showSlots();
}
export function showSlots() {
  for (const slot of $("ws-slots").children) {
    const k = Number(slot.dataset.picture);
    const own = ws.module._RaywalkWorkshopOwnPicture(k) !== 0;
    const [droppedFigure, ownFigure] = slot.querySelectorAll("figure");
    const image = pictureImage(k);
    if (image) ownFigure.firstChild.getContext("2d").putImageData(image, 0, 0);
    const png = ws.dropped[k];
    ownFigure.lastChild.textContent = !own ? "built-in"
      : ws.converted[k] ? "in the fitted palette" : png ? "in the palette" : "your own";
    droppedFigure.hidden = !ws.dropped[k];
    if (png) droppedFigure.firstChild.getContext("2d").putImageData(png.image, 0, 0);
    slot.classList.toggle("own", own);
    slot.querySelector(".ws-built-in").disabled = !own;
    slot.querySelector(".ws-slot-message").textContent = ws.messages[k] || "";
    const far = ws.dropped[k] && ws.dropped[k].far && !ws.converted[k];
    slot.querySelector(".ws-slot-note").textContent = !far ? ""
      : "This picture's colours are far from the PNG's in the world's palette (an 8 \u00d7 8 " +
        "part of it " + ws.dropped[k].off + " off in RGB): \u201cFit the palette to the " +
        "pictures\u201d above brings them closer.";
  }
}
// The slots follow the world's pictures.
hooks.push({ pictures: showSlots });
