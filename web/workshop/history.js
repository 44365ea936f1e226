// history.js: the undo and redo history as the browser keeps it beside the
// world (raywalk.workshop.history): each edit as text, the newest edits within
// kHistoryEdits and kHistoryChars, and the edits read back as far as they fit
// the world as it stands.
import {
  kHistoryChars, kHistoryEdits, kHistoryStorage, kPictures, pictureHeight, pictureWidth, ws,
} from "./state.js";
import { base64Of, bytesOf } from "./storage.js";

// An edit as kept: for each cell it changed, its index (3 hexadecimal
// digits) and its values before and after (2 each); for a picture, "p", its
// number (2 digits, ff the palette) and its indices (or the palette's
// bytes) before and after, raw-deflated in base64 (nothing for the built-in
// one), a comma between; for a palette fitted, "g" and the pictures' edits
// it made, a semicolon between.
export function editText(edit) {
  if (edit.text === undefined && edit.group !== undefined) {
    edit.text = "g" + edit.group.map(editText).join(";");
  } else if (edit.text === undefined && edit.picture !== undefined) {
    const packed = (bytes) => (bytes ? base64Of(raywalkCodecs.deflateRaw(bytes)) : "");
    edit.text = "p" + (edit.picture & 0xff).toString(16).padStart(2, "0") + packed(edit.before) +
                "," + packed(edit.after);
  } else if (edit.text === undefined) {
    edit.text = edit.indices.map((i, k) => i.toString(16).padStart(3, "0") +
        edit.before[k].toString(16).padStart(2, "0") +
        edit.after[k].toString(16).padStart(2, "0")).join("");
  }
  return edit.text;
}
function pictureEditOf(text) {
  const parts = /^p([0-9a-f]{2})([A-Za-z0-9+/=]*),([A-Za-z0-9+/=]*)$/.exec(text);
  const k = !parts ? kPictures : parts[1] === "ff" ? -1 : parseInt(parts[1], 16);
  if (k >= kPictures) return null;
  const size = k < 0 ? 768 : pictureWidth(k) * pictureHeight(k);
  const unpacked = (packed) => {
    if (packed === "") return null;
    try {
      const bytes = raywalkCodecs.inflateRaw(bytesOf(packed, -1), size);
      return bytes.length === size ? bytes : undefined;
    } catch {
      return undefined;
    }
  };
  const edit = { picture: k, before: unpacked(parts[2]), after: unpacked(parts[3]), from: null,
                 text };
  return edit.before === undefined || edit.after === undefined ? null : edit;
}
export function editOf(text) {
  if (typeof text === "string" && text[0] === "g") {
    const group = text.slice(1).split(";").map(pictureEditOf);
    return group.length > 0 && group.every((edit) => edit) ? { group, text } : null;
  }
  if (typeof text === "string" && text[0] === "p") return pictureEditOf(text);
  if (typeof text !== "string" || !/^(?:[0-9a-f]{7})+$/.test(text)) return null;
  const edit = { indices: [], before: [], after: [], text };
  for (let at = 0; at < text.length; at += 7) {
    edit.indices.push(parseInt(text.substr(at, 3), 16));
    edit.before.push(parseInt(text.substr(at + 3, 2), 16));
    edit.after.push(parseInt(text.substr(at + 5, 2), 16));
  }
  return edit;
}
export function keepHistory() {
  if (ws.elsewhere) return;
  let chars = kHistoryChars, edits = kHistoryEdits;
  const newest = (stack) => {
    const out = [];
    for (let k = stack.length - 1; k >= 0 && edits > 0; --k) {
      const text = editText(stack[k]);
      if (text.length > chars) break;
      chars -= text.length;
      --edits;
      out.unshift(text);
    }
    return out;
  };
  const undo = newest(ws.undoStack);
  const redo = newest(ws.redoStack);
  try {
    localStorage.setItem(kHistoryStorage, JSON.stringify({ undo, redo }));
  } catch {
    try {
      localStorage.removeItem(kHistoryStorage);
    } catch {
      // no storage: nothing is kept
    }
  }
}
// The history kept with the world, as far as it fits the world as it
// stands: undone one by one from there, each edit must find the cells (or
// the pictures, PICTURES by number, -1 the palette) as it left them
// (redone, as it found them); the first that does not ends it.
export function keptHistory(world, pictures) {
  let stored = null;
  try {
    stored = JSON.parse(localStorage.getItem(kHistoryStorage));
  } catch {
    // none, or damaged
  }
  const same = (a, b) => (a === null ? b === null : b !== null && a.length === b.length &&
                                                   a.every((v, i) => v === b[i]));
  const fitting = (texts, from, to) => {
    const scratch = world.slice();
    const scratchPictures = { ...pictures };
    const out = [];
    for (let k = (Array.isArray(texts) ? texts.length : 0) - 1; k >= 0; --k) {
      const edit = editOf(texts[k]);
      const group = edit && (edit.group || (edit.picture !== undefined && [edit]));
      if (group) {
        if (group.some((part) => !same(scratchPictures[part.picture], part[from]))) break;
        for (const part of group) scratchPictures[part.picture] = part[to];
      } else {
        if (!edit || edit.indices.some((i, n) => scratch[i] !== edit[from][n])) break;
        edit.indices.forEach((i, n) => { scratch[i] = edit[to][n]; });
      }
      out.unshift(edit);
    }
    return out;
  };
  return { undo: fitting(stored && stored.undo, "after", "before"),
           redo: fitting(stored && stored.redo, "before", "after") };
}
