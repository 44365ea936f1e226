// storage.js: the world being made kept in the browser's storage as it
// changes (its map, view, darkness and name under raywalk.workshop, its own
// palette and pictures under raywalk.workshop.pictures), read back when the
// workshop opens; the storage's faults (full, unavailable) and another tab's
// world written in this one's place, told under the buttons.
import {
  $, kCells, kHistoryStorage, kPictures, kStorage, kStoredPictures, pictureHeight, pictureWidth,
  ws,
} from "./state.js";
import { defaultCells, ownPicture } from "./program.js";

function hexOf(bytes) {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}
export function base64Of(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}
// BASE64's bytes, when there are LENGTH of them (-1: any number); else null.
export function bytesOf(base64, length) {
  try {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    return length < 0 || bytes.length === length ? bytes : null;
  } catch {
    return null;
  }
}
// Why the world is not being kept, told under the buttons: the storage
// refused it ("full", or "unavailable": a private window, storage turned
// off), or refused its pictures alone; or another tab of this browser has
// since kept its own world in this one's place (`elsewhere`), and then this
// tab writes nothing until it is told to keep its world again. A world not
// kept with changes not saved asks before the page is left.
let storageFault = "";
let picturesFault = "";
const tab = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
function store(key, value) {
  try {
    localStorage.setItem(key, value);
    return "";
  } catch (error) {
    return error && error.name === "QuotaExceededError" ? "full" : "unavailable";
  }
}
function picturesRecord() {
  const palette = ownPicture(-1);
  const pictures = [];
  for (let k = 0; k < kPictures; ++k) {
    const own = ownPicture(k);
    pictures.push(own && base64Of(own));
  }
  return JSON.stringify({ palette: palette && base64Of(palette), pictures });
}
export function keep() {
  if (ws.elsewhere) return;
  if (!ws.picturesKept || picturesFault) {
    // Pictures that cannot be kept (the storage full) are not kept at all,
    // rather than those of before beside the map of now; they are tried
    // again at the next change, until the storage takes them.
    ws.picturesKept = true;
    picturesFault = store(kStoredPictures, picturesRecord());
    if (picturesFault) {
      try {
        localStorage.removeItem(kStoredPictures);
      } catch {
        // no storage: nothing is kept
      }
    }
  }
  storageFault = store(kStorage, JSON.stringify({
    cells: hexOf(ws.cells), view: [ws.view.x, ws.view.y, ws.view.angle], darkness: ws.darkness,
    dirty: ws.dirty, name: $("ws-name").value, author: ws.author, description: ws.description,
    kept: new Date().toISOString(), tab }));
  showKept();
}
function notKept() {
  return ws.elsewhere || storageFault !== "" || picturesFault !== "";
}
function showKept() {
  const told = $("ws-kept");
  const text = ws.elsewhere
    ? "Another tab has since kept the world it is making in this browser, in place of this " +
      "one: this world is no longer kept. Save it, keep it instead of the other tab's, or " +
      "open the other tab's world."
    : storageFault === "full"
      ? "This browser's storage is full: the world you are making is not being kept. " +
        "Save it to keep it."
      : storageFault
        ? "This browser keeps nothing for this page (its storage is turned off or " +
          "unavailable): the world you are making is not being kept. Save it to keep it."
        : picturesFault
          ? "This browser's storage is full: the world's map is kept, but not its pictures " +
            "of its own. Save it to keep them."
          : "";
  told.hidden = text === "";
  $("ws-kept-text").textContent = text;
  $("ws-keep-mine").hidden = $("ws-take-kept").hidden = !ws.elsewhere;
}
// Another tab wrote the world kept (or its pictures): this tab's world is
// no longer kept, unless what was written is this tab's world as it stands
// (another tab opening the world kept writes it back as it found it).
window.addEventListener("storage", (event) => {
  if (!ws.started || ws.elsewhere) return;
  if (event.key !== kStorage && event.key !== kStoredPictures) return;
  if (event.key === kStorage) {
    let stored = null;
    try {
      stored = JSON.parse(event.newValue);
    } catch {
      // damaged: another's
    }
    if (stored && (stored.tab === tab || (stored.cells === hexOf(ws.cells) &&
                   String(stored.view) === String([ws.view.x, ws.view.y, ws.view.angle]) &&
                   stored.darkness === ws.darkness && stored.name === $("ws-name").value))) {
      return;
    }
  } else if (event.newValue === picturesRecord()) {
    return;
  }
  ws.elsewhere = true;
  showKept();
});
window.addEventListener("beforeunload", (event) => {
  if (ws.started && ws.dirty && notKept()) {
    event.preventDefault();
    event.returnValue = "";
  }
});
export function kept() {
  try {
    const stored = JSON.parse(localStorage.getItem(kStorage));
    if (!stored || typeof stored.cells !== "string" || !/^[0-9a-f]{8192}$/.test(stored.cells)) {
      return null;
    }
    const bytes = new Uint8Array(kCells);
    for (let i = 0; i < kCells; ++i) bytes[i] = parseInt(stored.cells.substr(2 * i, 2), 16);
    const [x, y, angle] = Array.isArray(stored.view) ? stored.view.map(Number) : [96, 96, 0];
    // A picture kept that cannot be read back is the built-in one (all of
    // them where their record is damaged).
    let storedPictures = {};
    try {
      storedPictures = JSON.parse(localStorage.getItem(kStoredPictures)) || {};
    } catch {
      // damaged: the built-in pictures
    }
    const own = Array.isArray(storedPictures.pictures) ? storedPictures.pictures : [];
    const pictures = [];
    for (let k = 0; k < kPictures; ++k) {
      pictures.push(typeof own[k] === "string"
        ? bytesOf(own[k], pictureWidth(k) * pictureHeight(k)) : null);
    }
    const palette = typeof storedPictures.palette === "string"
      ? bytesOf(storedPictures.palette, 768) : null;
    return { cells: bytes, view: { x, y, angle }, darkness: Number(stored.darkness) || 0,
             dirty: !!stored.dirty, kept: String(stored.kept || ""), palette, pictures,
             name: typeof stored.name === "string" ? stored.name.slice(0, 200) : null,
             author: typeof stored.author === "string" ? stored.author : "",
             description: typeof stored.description === "string" ? stored.description : "" };
  } catch {
    return null;
  }
}

// The world kept is the default world as the workshop first showed it,
// nothing made in it (no change, no picture, no history, the view where it
// starts): it is not offered back as a world being made.
export function untouched(before) {
  let history = null;
  try {
    history = JSON.parse(localStorage.getItem(kHistoryStorage));
  } catch {
    // unreadable: as none
  }
  const edits = (list) => (Array.isArray(list) ? list.length : 0);
  const first = defaultCells();
  return !before.dirty && before.cells.every((value, i) => value === first[i]) &&
         !before.palette && before.pictures.every((picture) => !picture) &&
         before.view.x === 96 && before.view.y === 96 && before.view.angle === 0 &&
         before.darkness === 0 &&
         (before.name === null || before.name === $("ws-name").defaultValue) &&
         edits(history && history.undo) === 0 && edits(history && history.redo) === 0;
}
