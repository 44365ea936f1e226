// history.test.mjs: the workshop's undo and redo history as the browser keeps
// it (web/workshop/history.js): each edit as text and back, the newest edits
// within the history's bounds, and the edits kept read back only as far as
// they fit the world.
import test from "node:test";
import assert from "node:assert/strict";
import { storage } from "../../test-support/fake_page.mjs";
import "../../src/codecs.mjs";
import { editOf, editText, keepHistory, keptHistory } from "../../workshop/history.js";
import { kHistoryChars, kHistoryEdits, kHistoryStorage, ws } from "../../workshop/state.js";

const cells = (indices, before, after) => ({ indices, before, after });
const bytes = (length, seed) => Uint8Array.from({ length }, (_, i) => (i * seed + 7) & 0xff);
const fresh = (edit) => ({ ...edit, text: undefined });

test("an edit's text reads back as the same edit", () => {
  const picture = { picture: 3, before: null, after: bytes(64 * 64, 5), from: null };
  const title = { picture: 0, before: bytes(320 * 200, 3), after: bytes(320 * 200, 11), from: null };
  const palette = { picture: -1, before: bytes(768, 1), after: null, from: null };
  for (const edit of [cells([0], [1], [0]), cells([4095, 17, 200], [0, 63, 255], [16, 0, 1]),
                      picture, title, palette, { group: [palette, picture] }]) {
    const text = editText(fresh(edit));
    const back = editOf(text);
    assert.ok(back, text.slice(0, 40));
    assert.equal(editText(fresh(back)), text, "the same text again");
    if (edit.indices) assert.deepEqual([back.indices, back.before, back.after],
                                       [edit.indices, edit.before, edit.after]);
    for (const [mine, read] of edit.group ? edit.group.map((part, k) => [part, back.group[k]])
                                          : edit.picture !== undefined ? [[edit, back]] : []) {
      assert.equal(read.picture, mine.picture);
      assert.deepEqual(read.before && Array.from(read.before), mine.before && Array.from(mine.before));
      assert.deepEqual(read.after && Array.from(read.after), mine.after && Array.from(mine.after));
    }
  }
  assert.equal(editText(fresh(cells([0x12], [0xab], [0x3]))), "012ab03");
});

test("a damaged edit reads back as none", () => {
  const good = editText(fresh({ picture: 2, before: null, after: bytes(4096, 9) }));
  const short = editText(fresh({ picture: 2, before: null, after: bytes(100, 9) }));
  for (const text of [null, 7, "", "012ab0", "012ab0z", "012AB03", "p", "p11" + good.slice(3),
                      short, good.replace(",", ""), good + "!", "g", "g012ab03", "g" + good + ";",
                      "x012ab03"]) {
    assert.equal(editOf(text), null, String(text).slice(0, 30));
  }
  assert.ok(editOf(good) && editOf("g" + good + ";" + good));
});

test("the history kept is its newest edits, within so many edits and characters", () => {
  const stored = () => JSON.parse(storage.getItem(kHistoryStorage));
  ws.elsewhere = false;
  // More edits than are kept: the newest kHistoryEdits, undo's first.
  ws.undoStack = Array.from({ length: kHistoryEdits + 50 }, (_, k) => cells([k], [0], [1]));
  ws.redoStack = [cells([1], [1], [2])];
  keepHistory();
  assert.equal(stored().undo.length, kHistoryEdits);
  assert.equal(stored().undo.at(-1), editText(ws.undoStack.at(-1)));
  assert.equal(stored().undo[0], editText(ws.undoStack[50]));
  assert.deepEqual(stored().redo, [], "no room left for redo");
  // Edits too long: as many of the newest as fit, and none older past one that does not.
  const big = (k) => cells(Array.from({ length: 4000 }, (_, i) => (i + k) % 4096),
                           new Array(4000).fill(0), new Array(4000).fill(1));
  const each = editText(big(0)).length;
  ws.undoStack = Array.from({ length: 10 }, (_, k) => big(k));
  ws.redoStack = [big(99)];
  keepHistory();
  const fit = Math.floor(kHistoryChars / each);
  assert.equal(stored().undo.length, Math.min(10, fit));
  assert.ok(stored().undo.join("").length + stored().redo.join("").length <= kHistoryChars);
  // The storage full: no history is better than an old one beside the world of now.
  storage.mode = "full";
  keepHistory();
  storage.mode = "ok";
  assert.equal(storage.getItem(kHistoryStorage), null);
  // Another tab's world in this one's place: nothing written.
  ws.elsewhere = true;
  keepHistory();
  ws.elsewhere = false;
  assert.equal(storage.getItem(kHistoryStorage), null);
});

test("the history read back goes as far as it fits the world as it stands", () => {
  const world = new Uint8Array(4096);
  world[5] = 2;
  const keepTexts = (undo, redo) => storage.setItem(kHistoryStorage, JSON.stringify(
      { undo: undo.map((edit) => editText(fresh(edit))), redo: redo.map((edit) => editText(fresh(edit))) }));
  const older = cells([5], [0], [1]);
  const newer = cells([5], [1], [2]);
  const redone = cells([5], [2], [3]);
  keepTexts([older, newer], [redone]);
  let read = keptHistory(world, {});
  assert.deepEqual([read.undo.length, read.redo.length], [2, 1]);
  // The world changed since: the newest edit to undo does not find cell 5 as it left it.
  world[5] = 3;
  read = keptHistory(world, {});
  assert.deepEqual([read.undo.length, read.redo.length], [0, 0]);
  // An older edit that does not fit ends the history there; a damaged one too.
  world[5] = 2;
  keepTexts([cells([5], [0], [7]), newer], []);
  assert.equal(keptHistory(world, {}).undo.length, 1);
  storage.setItem(kHistoryStorage, JSON.stringify({ undo: ["zz", editText(fresh(newer))] }));
  assert.equal(keptHistory(world, {}).undo.length, 1);
  // A picture edit must find the picture as it left it.
  const own = bytes(4096, 13);
  keepTexts([{ picture: 4, before: null, after: own }], []);
  assert.equal(keptHistory(world, { 4: own }).undo.length, 1);
  assert.equal(keptHistory(world, { 4: null }).undo.length, 0);
  // Nothing kept, or damaged beyond reading: no history.
  storage.setItem(kHistoryStorage, "{");
  assert.deepEqual(keptHistory(world, {}), { undo: [], redo: [] });
  storage.removeItem(kHistoryStorage);
  assert.deepEqual(keptHistory(world, {}), { undo: [], redo: [] });
});
