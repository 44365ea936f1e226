// keeping.test.mjs: what a user makes in the page is never lost or silently
// replaced: the workshop's world in two tabs of one browser, with the
// storage full or unavailable, over reloads, and the page's other ways away
// from it; the last walk recorded, past the next walk and a reload.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";
import { cellsOf, click, kSide, room } from "../test-support/workshop_support.mjs";

const session = support.useBrowser();

// The workshop in a new tab, ready (BEFORE_LOAD run in every document first).
async function workshop(beforeLoad) {
  const page = await session.newPage({ viewport: { width: 1500, height: 1000 }, beforeLoad });
  await page.goto(session.url + "#make");
  await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
  return page;
}
// The workshop with nothing kept in the browser.
async function freshWorkshop() {
  const page = await workshop();
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
  return page;
}

const keptCells = (page) => page.evaluate(() => {
  const stored = JSON.parse(localStorage.getItem("raywalk.workshop"));
  return Array.from({ length: 4096 }, (_, i) => parseInt(stored.cells.substr(2 * i, 2), 16));
});
// What the workshop says of the world kept ("" when it says nothing).
const keptNote = (page) => page.evaluate(() => (document.getElementById("ws-kept").hidden ? ""
  : document.getElementById("ws-kept-text").textContent));

// A cell painted with texture VALUE by a click (a user's gesture: the page
// may then ask before it is left).
async function paint(page, column, row, value) {
  await page.bringToFront();
  await page.keyboard.press(String(value));
  await click(page, column, row);
}

// The tab closed as a user closes it: "beforeunload" when it asks first
// (then let go), "closed" when it does not.
function leave(page) {
  return new Promise((resolve) => {
    page.once("dialog", (dialog) => {
      resolve(dialog.type());
      dialog.accept();
    });
    page.once("close", () => resolve("closed"));
    page.close({ runBeforeUnload: true });
  });
}

describe("the world being made is never lost or silently replaced", () => {
  test("two tabs: the one whose world another tab's replaced in the storage is told, and " +
       "either world can be kept", async () => {
    const first = await freshWorkshop();
    const world = room();
    await first.evaluate((c) => window.raywalkWorkshop.set(c), world);
    // A second tab opens the world kept as it stands: nothing is replaced.
    const second = await workshop();
    assert.deepEqual(await cellsOf(second), world);
    assert.equal(await keptNote(first), "");
    // The first tab changes it: the second is told its world is no longer kept.
    await paint(first, 5, 5, 2);
    await second.waitForFunction(() => !document.getElementById("ws-kept").hidden);
    assert.match(await keptNote(second), /^Another tab has since kept the world it is making in this browser, in place of this one: this world is no longer kept\./);
    assert.equal(await keptNote(first), "");
    // The second tab's changes no longer replace the first's in the storage.
    await paint(second, 9, 9, 3);
    const firstWorld = await cellsOf(first);
    assert.deepEqual(await keptCells(first), firstWorld);
    const secondWorld = await cellsOf(second);
    assert.notDeepEqual(firstWorld, secondWorld);

    // "Keep this one instead": the second tab's world is kept, the first told.
    await second.bringToFront();
    await second.click("#ws-keep-mine");
    assert.equal(await keptNote(second), "");
    assert.deepEqual(await keptCells(second), secondWorld);
    // Another tab's storage is brought up to date as it is told (the storage
    // event), not at once: its kept world is read once it has been told.
    await first.waitForFunction(() => !document.getElementById("ws-kept").hidden);
    assert.deepEqual(await keptCells(first), secondWorld);
    // The first tab, told, opens the second's world, asked first for its changes.
    const asked = new Promise((resolve) => first.once("dialog", (dialog) => {
      resolve(dialog.message());
      dialog.accept();
    }));
    await first.bringToFront();
    await first.click("#ws-take-kept");
    assert.equal(await asked, "Throw away the changes to the world you are making?");
    assert.deepEqual(await cellsOf(first), secondWorld);
    assert.match(await first.$eval("#ws-note", (note) => note.textContent),
                 /^The other tab's world, as this browser kept it \(/);
    assert.equal(await keptNote(first), "");
    assert.equal(await keptNote(second), "", "the same world kept: nothing to tell");
    // Both worlds are kept: neither tab asks before it is closed.
    assert.equal(await leave(second), "closed");
    assert.equal(await leave(first), "closed");
  });

  test("a tab whose world is no longer kept asks before it is left with changes not saved",
       async () => {
    const first = await freshWorkshop();
    await paint(first, 5, 5, 2);
    const second = await workshop();
    await paint(second, 9, 9, 3);
    await first.waitForFunction(() => !document.getElementById("ws-kept").hidden);
    assert.equal(await leave(first), "beforeunload");
    // The second tab's world is the one kept: it is left without asking.
    await paint(second, 10, 10, 3);
    assert.equal(await leave(second), "closed");
  });

  // The storage full for the workshop's keys, or for its pictures alone, or
  // no storage at all.
  const refusals = [
    { what: "the storage full", told: /^This browser's storage is full: the world you are making is not being kept\. Save it to keep it\.$/,
      beforeLoad: () => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (key.startsWith("raywalk.workshop")) throw new DOMException("full", "QuotaExceededError");
          return setItem.call(this, key, value);
        };
      } },
    { what: "no storage", told: /^This browser keeps nothing for this page \(its storage is turned off or unavailable\): the world you are making is not being kept\. Save it to keep it\.$/,
      beforeLoad: () => {
        Object.defineProperty(window, "localStorage", { configurable: true, get() {
          throw new DOMException("The operation is insecure.", "SecurityError");
        } });
      } },
    { what: "the storage full for the pictures", pictures: true,
      told: /^This browser's storage is full: the world's map is kept, but not its pictures of its own\. Save it to keep them\.$/,
      beforeLoad: () => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (key === "raywalk.workshop.pictures" && value.length > 1000) {
            throw new DOMException("full", "QuotaExceededError");
          }
          return setItem.call(this, key, value);
        };
      } },
  ];
  for (const refusal of refusals) {
    test(`${refusal.what}: the workshop says the world is not kept, and asks before it is left`,
         async () => {
      const page = await workshop(refusal.beforeLoad);
      if (refusal.pictures) {
        assert.equal(await keptNote(page), "");
        await page.evaluate(() => window.raywalkWorkshop.picture(
            1, Array.from({ length: 4096 }, (_, i) => i % 251)));
      }
      assert.match(await keptNote(page), refusal.told);
      await paint(page, 5, 5, 2);
      assert.equal(await leave(page), "beforeunload");
    });
  }
  test("with the storage full, Save: the page is left without asking", async () => {
    const page = await workshop(refusals[0].beforeLoad);
    await paint(page, 5, 5, 2);
    await page.click("#ws-save");
    assert.equal(await leave(page), "closed");
  });

  test("a world with changes not saved, reloaded twice, still asks before it is replaced, " +
       "its name kept",
       async () => {
    const page = await freshWorkshop();
    await paint(page, 5, 5, 2);
    await page.click("#ws-name", { count: 3 });
    await page.keyboard.type("The long hall");
    for (let n = 0; n < 2; ++n) {
      await page.reload();
      await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
    }
    const asked = [];
    page.on("dialog", (dialog) => {
      asked.push(dialog.message());
      dialog.dismiss();
    });
    await page.click("#ws-new-room");
    assert.deepEqual(asked, ["Throw away the changes to the world you are making?"]);
    assert.equal((await cellsOf(page))[5 + 5 * kSide], 2);
    assert.equal(await page.$eval("#ws-name", (field) => field.value), "The long hall",
                 "the world's name kept with it");
  });

  test("the default world only looked at is not offered back as a world being made; one " +
       "painted cell and it is", async () => {
    const page = await freshWorkshop();
    const note = () => page.$eval("#ws-note", (line) => line.textContent);
    await page.reload();
    await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
    assert.doesNotMatch(await note(), /as this browser kept it/);
    await paint(page, 5, 5, 2);
    await page.reload();
    await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
    assert.match(await note(), /^The world you were making, as this browser kept it \(/);
    assert.equal((await cellsOf(page))[5 + 5 * kSide], 2);
  });

  test("the address changed while the workshop is shown walks what it gives, the workshop " +
       "put away; Back brings the workshop back as it was", async () => {
    const page = await freshWorkshop();
    await paint(page, 5, 5, 2);
    const cells = await cellsOf(page);
    const link = await page.evaluate(() => {
      const bytes = window.raywalkWorkshop.bundle().bytes;
      return btoa(String.fromCharCode(...bytes)).replace(/\+/g, "-").replace(/\//g, "_")
          .replace(/=+$/, "");
    });
    const shown = () => page.evaluate(() => Object.fromEntries(
        ["workshop", "screen", "make", "walk-bar"].map((id) => [id,
                                                               !document.getElementById(id).hidden])));
    await page.evaluate((world) => { window.location.hash = "#world=" + world; }, link);
    await page.waitForFunction(() => window.raywalkFrames > 2, { timeout: 10000 });
    assert.deepEqual(await shown(), { workshop: false, screen: true, make: true, "walk-bar": true });
    await page.goBack();
    await page.waitForFunction(() => !document.getElementById("workshop").hidden, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.location.hash), "#make");
    assert.deepEqual(await shown(), { workshop: true, screen: false, make: false,
                                      "walk-bar": false });
    assert.deepEqual(await cellsOf(page), cells);
    // Forward during "Walk it": the walk under way ends, and the link's world
    // is walked (not the workshop's again).
    await page.click("#ws-walk");
    await page.waitForFunction(() => window.raywalkFrames > 2, { timeout: 10000 });
    await page.$eval("#keys", (keys) => { keys.textContent = ""; });
    await page.goForward();
    await page.waitForFunction(() => document.getElementById("keys").textContent !== "" &&
                                     window.raywalkFrames > 2, { timeout: 10000 });
    assert.deepEqual(await shown(), { workshop: false, screen: true, make: true, "walk-bar": true });
    assert.equal(await page.$eval("#result", (result) => result.textContent), "",
                 "a walk under way");
  });
});

describe("a walk recorded in the page is kept", () => {
  async function press(page, code) {
    await page.keyboard.down(code);
    await support.framesPass(page, 4);
    await page.keyboard.up(code);
    await support.framesPass(page, 4);
  }
  async function load(page) {
    await page.reload();
    if (await page.$eval("#start", (element) => !element.hidden)) await page.click("#start");
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
  }
  const offered = (page) => page.evaluate(() => (document.getElementById("last-walk").hidden ? ""
    : document.getElementById("last-walk").textContent.replace(/\s+/g, " ").trim()));

  test("past the next walk and a reload: offered, downloaded and watched again", async () => {
    const page = await session.open(session.url);
    await page.evaluate(() => localStorage.clear());
    await load(page);
    assert.equal(await offered(page), "");
    for (const code of ["ArrowUp", "ArrowLeft", "ArrowUp"]) await press(page, code);
    await press(page, "Escape");
    const { keys: recording } = await support.waitForResult(page);
    assert.match(recording, /^# raywalk .* key script, recorded /);
    assert.equal(await offered(page), "", "the walk's panel offers it");
    // The next walk, then a reload: the walk before is offered.
    await page.click("#again");
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
    assert.match(await offered(page), /^Your last walk \(ended .+\): Watch it Download its recording$/);
    await load(page);
    assert.match(await offered(page), /^Your last walk \(ended /);

    const downloads = await support.downloadsOf(page);
    await page.click("#last-walk-download");
    const names = await downloads.named(".keys");
    assert.equal(names.length, 1);
    assert.match(names[0], /^raywalk-\d{8}-\d{6}\.keys$/);
    assert.equal(fs.readFileSync(path.join(downloads.dir, names[0]), "utf8"), recording);
    downloads.remove();

    // Watched: the walk under way ends and the last walk plays to its verdict.
    await page.click("#last-walk-watch");
    const watched = await support.waitForResult(page, 60000);
    assert.equal(watched.result.status, 0, watched.result.stderr);
    assert.equal(watched.keys, recording);
    assert.equal(await page.$eval("#verdict", (verdict) => verdict.className), "verified");
  });
});

describe("the settings kept", () => {
  const keysShown = (page) => page.evaluate(() => Object.fromEntries(
      Array.from(document.querySelectorAll("#key-settings tr"), (row) => [row.dataset.command,
        Array.from(row.querySelectorAll(".key"), (key) => key.dataset.key)])));

  test("a damaged key or line costs nothing else", async () => {
    const page = await session.newPage({ beforeLoad: `localStorage.setItem("raywalk.keys",
        "up=KeyI,NoSuchKey,Alt+KeyU\\nleft=KeyJ\\ngarbage\\nright=\\nquit=F5\\n")` });
    await page.goto(session.url);
    if (await page.$eval("#start", (element) => !element.hidden)) await page.click("#start");
    await page.waitForFunction(() => document.querySelectorAll("#key-settings tr").length > 0,
                               { timeout: 10000 });
    const keys = await keysShown(page);
    assert.deepEqual([keys.up, keys.left, keys.quit], [["KeyI"], ["KeyJ"], ["Escape"]]);
    assert.ok(keys.right.length > 0, "a command with no key usable keeps its defaults");
  });

  test("no storage: the panel says the settings are not kept", async () => {
    const page = await session.newPage({ beforeLoad: () => {
      Object.defineProperty(window, "localStorage", { configurable: true, get() {
        throw new DOMException("The operation is insecure.", "SecurityError");
      } });
    } });
    await page.goto(session.url);
    if (await page.$eval("#start", (element) => !element.hidden)) await page.click("#start");
    await page.click("#settings summary");
    await page.select("#touch-size", "larger");
    assert.equal(await page.$eval("#settings-message", (m) => m.textContent),
                 "This browser does not keep the settings (its storage is full, turned off or " +
                 "unavailable): they last while the page is open.");
  });
});
