// share.js: the world as a .raywalk (its members from the program, zipped by
// the page's codecs): shared as the address's #world=B, saved as a file,
// opened from one; "Back to our world".
import { $, kCells, section, ws } from "./state.js";
import { moduleText, toModule } from "./program.js";
import { keep } from "./storage.js";
import { mayThrowAway, start } from "./edits.js";
import { walkWorld } from "../page/walk.js";
import { within, worldFileName } from "../page/download.js";
import { kBundleFileLimit } from "../contract.js";

// The world as a .raywalk (its members from the program, zipped by the
// page's codecs): as the address's #world=B, or as a file.
export function bundle() {
  if (ws.problems.errors.length > 0) return null;
  const name = $("ws-name").value.trim() || "My world";
  // Its name, author and description, one after the other in the program's memory.
  const texts = [name, ws.author, ws.description].map((text) => new TextEncoder().encode(text + "\0"));
  const at = ws.module._malloc(texts.reduce((sum, text) => sum + text.length, 0));
  const places = [];
  for (const text of texts) {
    const place = places.length === 0 ? at : places.at(-1) + texts[places.length - 1].length;
    ws.module.HEAPU8.set(text, place);
    places.push(place);
  }
  toModule();
  const pointer = ws.module._RaywalkWorkshopBundle(...places);
  ws.module._free(at);
  if (!pointer) return null;
  const table = ws.module.HEAP32.subarray(pointer >> 2);
  const members = [];
  for (let i = 0; i < table[0]; ++i) {
    const [member, bytes, size] = table.subarray(1 + 3 * i, 4 + 3 * i);
    members.push([moduleText(member), ws.module.HEAPU8.slice(bytes, bytes + size)]);
  }
  return { name, file: worldFileName(name), bytes: raywalkCodecs.zip(members) };
}
function base64Url(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
// The world's name is kept with it.
$("ws-name").addEventListener("input", () => {
  if (!ws.started) return;
  ws.dirty = true;
  keep();
});
$("ws-share").addEventListener("click", () => {
  const made = bundle();
  if (!made) return;
  const link = window.location.href.split("#")[0] + "#world=" + base64Url(made.bytes);
  const field = $("ws-link");
  field.value = link;
  field.hidden = false;
  field.select();
  ws.dirty = false;
  keep();
  const told = (how) => {
    $("ws-share-status").textContent = how + " (" + link.length + " characters; the world " +
                                       made.bytes.length + " bytes).";
  };
  const copied = navigator.clipboard ? navigator.clipboard.writeText(link) : Promise.reject();
  copied.then(() => told("The link is copied"), () => told("Copy the link below"));
});
$("ws-save").addEventListener("click", () => {
  const made = bundle();
  if (!made) return;
  const file = made.file;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([made.bytes], { type: "application/zip" }));
  link.download = file;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  ws.dirty = false;
  keep();
  $("ws-share-status").textContent = "Saved " + file + " (" + made.bytes.length + " bytes).";
});

// A .raywalk opened into the workshop (its file button, or dropped on the
// page while the workshop is shown): its map, palette and pictures.
export async function openFile(file) {
  if (!file || !ws.module) return;
  if (!mayThrowAway()) return;
  const bytes = new Uint8Array(await within(file, kBundleFileLimit).arrayBuffer());
  const label = new TextEncoder().encode(file.name + "\0");
  const at = ws.module._malloc(bytes.length + label.length);
  ws.module.HEAPU8.set(bytes, at);
  ws.module.HEAPU8.set(label, at + bytes.length);
  $("ws-note").textContent = "";
  const opened = ws.module._RaywalkWorkshopOpenBundle(at, bytes.length, at + bytes.length);
  ws.module._free(at);
  if (opened === 0) return; // the program's message is in the note
  // Its name, author and description, as its world.json says them.
  const [name, author, description] =
      [0, 1, 2].map((field) => moduleText(ws.module._RaywalkWorkshopOpened(field)));
  $("ws-name").value = name.slice(0, 200) || file.name.replace(/\.raywalk$/i, "");
  ws.author = author;
  ws.description = description;
  const cells = ws.module._RaywalkWorkshopCells();
  start(ws.module.HEAPU8.slice(cells, cells + kCells));
  $("ws-note").textContent = "Opened " + file.name + (author ? ", by " + author : "") +
                             (description ? ": " + description : "") + ".";
}
const openButton = $("ws-open");
openButton.addEventListener("change", () => {
  openFile(openButton.files[0]);
  openButton.value = "";
  openButton.blur();
});

$("ws-leave").addEventListener("click", () => {
  section.hidden = true;
  history.replaceState(null, "", window.location.href.split("#")[0]);
  walkWorld(null, null);
});
