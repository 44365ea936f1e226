// storage.test.mjs: the world being made, kept in the browser's storage
// (web/workshop/storage.js) and the last walk (web/page/lastwalk.js), against
// a storage that is full, unavailable or written by another tab; and what is
// kept, read back however it was left.
import test from "node:test";
import assert from "node:assert/strict";
import { element, fakeModule, storage, writtenElsewhere } from "../../test-support/fake_page.mjs";
import { keep, kept, untouched } from "../../workshop/storage.js";
import { kStorage, kStoredPictures, ws } from "../../workshop/state.js";
import { kLastWalk, kLastWalkChars, keepWalk, lastWalk } from "../../page/lastwalk.js";

const told = () => (element("ws-kept").hidden ? "" : element("ws-kept-text").textContent);
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");

// A world being made, ws as the workshop leaves it; the storage empty and working.
function making({ title = null } = {}) {
  storage.mode = "ok";
  storage.items.clear();
  ws.module = fakeModule();
  if (title) {
    ws.module.HEAPU8.set(title, 8192);
    ws.module._RaywalkWorkshopOwnPicture = (k) => (k === 0 ? 8192 : 0);
  }
  ws.cells = new Uint8Array(4096);
  ws.cells[70] = 5;
  ws.view = { x: 100, y: 200, angle: 300 };
  ws.darkness = 4;
  ws.dirty = true;
  ws.started = true;
  ws.elsewhere = false;
  ws.picturesKept = false;
  element("ws-name").value = "Mine";
}

test("the world kept reads back as it was made", () => {
  making();
  keep();
  assert.equal(told(), "");
  const back = kept();
  assert.deepEqual(Array.from(back.cells), Array.from(ws.cells));
  assert.deepEqual(back.view, ws.view);
  assert.deepEqual([back.darkness, back.dirty, back.name, back.palette], [4, true, "Mine", null]);
  assert.ok(back.pictures.every((picture) => picture === null));
  assert.match(back.kept, /^\d{4}-\d\d-\d\dT/);
});

test("a storage that refuses the world says so, and why", () => {
  for (const [mode, text] of [["full", /storage is full: the world you are making is not being kept/],
                              ["unavailable", /keeps nothing for this page/]]) {
    making();
    storage.mode = mode;
    keep();
    assert.match(told(), text, mode);
    storage.mode = "ok";
    keep();
    assert.equal(told(), "", `${mode}, then room again`);
  }
  // Room for the map but not for a title of one's own: the map kept, and the
  // pictures of before not left beside it.
  making({ title: new Uint8Array(320 * 200).fill(9) });
  storage.items.set(kStoredPictures, "the pictures of before");
  storage.mode = 40000;
  keep();
  assert.match(told(), /the world's map is kept, but not its pictures/);
  assert.equal(storage.getItem(kStoredPictures), null);
  assert.deepEqual(Array.from(kept().cells), Array.from(ws.cells));
});

test("another tab's world kept in this one's place stops this tab writing, its own does not", () => {
  making();
  keep();
  const mine = storage.getItem(kStorage);
  // Another tab keeping this very world as it stands (it opened the world kept): nothing told.
  writtenElsewhere(kStorage, JSON.stringify({ ...JSON.parse(mine), tab: "another" }));
  assert.equal(ws.elsewhere, false);
  assert.equal(told(), "");
  // Another tab's own world.
  const theirs = JSON.stringify({ ...JSON.parse(mine), cells: "00".repeat(4096), tab: "another" });
  writtenElsewhere(kStorage, theirs);
  assert.equal(ws.elsewhere, true);
  assert.match(told(), /^Another tab has since kept the world it is making/);
  ws.cells[71] = 6;
  keep();
  assert.equal(storage.getItem(kStorage), theirs, "this tab writes nothing more");
  // Other keys, or before a world is started, change nothing.
  making();
  writtenElsewhere("raywalk.lastWalk", "{}");
  ws.started = false;
  writtenElsewhere(kStorage, theirs);
  assert.equal(ws.elsewhere, false);
});

test("the world kept is read back however it was left", () => {
  const cells = new Uint8Array(4096);
  cells[9] = 0x3f;
  const good = { cells: hex(cells), view: [1, 2, 3], darkness: 7, dirty: false, name: "N",
                 kept: "2027-01-03T10:00:00.000Z" };
  const read = (record, pictures) => {
    storage.mode = "ok";
    storage.items.clear();
    storage.items.set(kStorage, typeof record === "string" ? record : JSON.stringify(record));
    if (pictures !== undefined) storage.items.set(kStoredPictures, pictures);
    return kept();
  };
  assert.equal(read(good).cells[9], 0x3f);
  for (const [what, record] of [["damaged", "{\"cells\":"], ["no cells", { ...good, cells: 5 }],
                                ["cells short", { ...good, cells: "00" }],
                                ["cells in capitals", { ...good, cells: hex(cells).toUpperCase().replace(/^0/, "A") }],
                                ["not hex", { ...good, cells: "zz" + hex(cells).slice(2) }],
                                ["null", "null"]]) {
    assert.equal(read(record), null, what);
  }
  assert.deepEqual(read({ ...good, view: "here" }).view, { x: 96, y: 96, angle: 0 });
  assert.equal(read({ ...good, darkness: "dark" }).darkness, 0);
  assert.equal(read({ ...good, name: "x".repeat(300) }).name.length, 200);
  assert.equal(read({ ...good, name: 5 }).name, null);
  const title = Buffer.alloc(320 * 200, 1).toString("base64");
  const texture = Buffer.alloc(64 * 64, 2).toString("base64");
  const back = read(good, JSON.stringify({ palette: Buffer.alloc(767).toString("base64"),
                                           pictures: [title, texture, "%%%", texture.slice(8)] }));
  assert.equal(back.palette, null, "a palette of 767 bytes is none");
  assert.deepEqual([back.pictures[0].length, back.pictures[1].length, back.pictures[2],
                    back.pictures[3]], [64000, 4096, null, null]);
  assert.ok(read(good, "{").pictures.every((picture) => picture === null),
            "a damaged record of the pictures: the built-in ones, the map read");
  storage.mode = "unavailable";
  assert.equal(kept(), null);
  storage.mode = "ok";
});

test("the default world only looked at is untouched; a change, a name or a history is not", () => {
  const first = new Uint8Array(4096).fill(1);
  ws.module = fakeModule({ defaultMap: first });
  element("ws-name").defaultValue = "My world";
  const looked = { cells: first.slice(), view: { x: 96, y: 96, angle: 0 }, darkness: 0,
                   dirty: false, palette: null, pictures: new Array(17).fill(null), name: "My world" };
  storage.items.clear();
  assert.equal(untouched(looked), true);
  const changed = first.slice();
  changed[100] = 0;
  for (const made of [{ cells: changed }, { dirty: true }, { name: "Mine" }, { darkness: 1 },
                      { view: { x: 96, y: 97, angle: 0 } }, { palette: new Uint8Array(768) }]) {
    assert.equal(untouched({ ...looked, ...made }), false, JSON.stringify(Object.keys(made)));
  }
  storage.items.set("raywalk.workshop.history", JSON.stringify({ undo: ["0640100"], redo: [] }));
  assert.equal(untouched(looked), false, "a history");
});

test("the last walk is kept within its bound, and read back only whole", () => {
  storage.mode = "ok";
  storage.items.clear();
  const ended = new Date("2027-01-03T10:00:00Z");
  assert.equal(keepWalk("0 48\n1 c8\n", { label: "w.raywalk", link: "AAAA" }, ended), true);
  assert.deepEqual(lastWalk(), { recording: "0 48\n1 c8\n", world: "AAAA", label: "w.raywalk",
                                 ended: ended.toISOString() });
  // Too long, or no room: not kept, and the walk kept before stays.
  assert.equal(keepWalk("0 48\n".repeat(kLastWalkChars / 4), null, ended), false);
  storage.mode = "full";
  assert.equal(keepWalk("0 4b\n", null, ended), false);
  storage.mode = "ok";
  assert.equal(lastWalk().recording, "0 48\n1 c8\n");
  for (const text of ["{", "null", "{\"recording\":\"\",\"world\":null}",
                      "{\"recording\":5,\"world\":null}", "{\"recording\":\"0 48\",\"world\":5}"]) {
    storage.items.set(kLastWalk, text);
    assert.equal(lastWalk(), null, text);
  }
  storage.mode = "unavailable";
  assert.equal(lastWalk(), null);
  storage.mode = "ok";
});
