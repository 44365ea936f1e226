// workshop_screens.test.mjs: the workshop on screens of every size (a phone
// upright and sideways, a tablet, a desktop): the grid, the brushes and the
// live view in the first screen, the tools in one row, a finger's size for
// every control of a touch screen, the brushes kept in reach on a phone; and
// the walk's key help put away while the workshop is shown.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";
import * as workshop from "../test-support/workshop_support.mjs";
import { at, cellsOf, kSide, room, setWorld } from "../test-support/workshop_support.mjs";

const session = support.useBrowser();

const touch = { isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const screens = [
  { name: "a phone", viewport: { width: 390, height: 844, ...touch } },
  { name: "a phone sideways", viewport: { width: 844, height: 390, ...touch, isLandscape: true } },
  { name: "a tablet", viewport: { width: 820, height: 1180, ...touch } },
  { name: "a desktop", viewport: { width: 1400, height: 900 } },
];

// Where the workshop's parts are, in CSS pixels of the first screen.
function layout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height };
    };
    const $ = (selector) => document.querySelector(selector);
    const shown = (element) => element.getClientRects().length > 0;
    const controls = Array.from(document.querySelectorAll(
        "#workshop :is(button, summary, input:not([type=checkbox]), .ws-choose, " +
        "label:has(> input[type=checkbox]))")).filter(shown);
    return {
      width: document.documentElement.scrollWidth,
      grid: box($("#ws-grid-box")),
      view: box($("#ws-view")),
      brushes: Array.from(document.querySelectorAll("#ws-palette button"), box),
      drawing: Array.from(document.querySelectorAll("#ws-tools button, #ws-undo, #ws-redo"), box),
      small: controls.filter((element) => box(element).height < 40)
          .map((element) => element.id || element.textContent.trim().slice(0, 30)),
    };
  });
}

describe("the workshop on every screen", () => {
  for (const { name, viewport } of screens) {
    test(`on ${name} (${viewport.width} x ${viewport.height}) the grid's top, the brushes and ` +
         "the live view are in the first screen, the drawing tools in one row", async () => {
      const page = await workshop.openWorkshop(session, {}, { viewport });
      // A problem on the map, so that its list shows too.
      const cells = room();
      cells[10] = 0;
      await setWorld(page, cells);
      const seen = await layout(page);
      const screenHeight = viewport.height;
      assert.ok(seen.width <= viewport.width, `nothing wider than the screen: ${seen.width}`);
      assert.equal(seen.brushes.length, 17);
      for (const brush of seen.brushes) {
        assert.ok(brush.top >= 0 && brush.bottom <= screenHeight, `a brush: ${JSON.stringify(brush)}`);
      }
      assert.ok(seen.grid.top < screenHeight - 150, `the grid: ${JSON.stringify(seen.grid)}`);
      assert.ok(seen.view.bottom <= screenHeight, `the view: ${JSON.stringify(seen.view)}`);
      const row = new Set(seen.drawing.map((button) => Math.round(button.top)));
      assert.equal(row.size, 1, `the drawing tools, undo and redo: ${JSON.stringify(seen.drawing)}`);
      if (viewport.hasTouch) assert.deepEqual(seen.small, [], "controls under 40 px tall");
      await page.close();
    });
  }

  test("on a phone the brushes and tools stay in reach as the page scrolls, a brush is " +
       "chosen and named by a tap, a finger paints with it, the viewpoint turns by its " +
       "buttons and a problem tapped shows its cell", async () => {
    const page = await workshop.openWorkshop(session, {}, { viewport: screens[0].viewport });
    await setWorld(page, room());
    const tap = async (selector) => {
      const r = await page.$eval(selector, (element) => {
        const b = element.getBoundingClientRect();
        return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
      });
      await page.touchscreen.tap(r.x, r.y);
    };
    await page.evaluate(() => document.getElementById("ws-view").scrollIntoView());
    const stuck = await page.evaluate(() => {
      const inView = (selector) => {
        const r = document.querySelector(selector).getBoundingClientRect();
        return r.top >= 0 && r.bottom <= window.innerHeight &&
            document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)
                ?.closest(selector) !== null;
      };
      return { scrolled: window.scrollY, brush: inView('#ws-palette [data-brush="16"]'),
               tool: inView('[data-tool="fill"]'), undo: inView("#ws-undo") };
    });
    assert.ok(stuck.scrolled > 100, "scrolled down to the view");
    assert.deepEqual(stuck, { scrolled: stuck.scrolled, brush: true, tool: true, undo: true });
    await tap('#ws-palette [data-brush="13"]');
    assert.equal(await page.$eval('#ws-palette [data-brush="13"]',
                                  (button) => button.getAttribute("aria-pressed")), "true");
    assert.match(await page.$eval("#ws-palette", (palette) =>
      getComputedStyle(palette, "::after").content), /13 books/);
    await page.evaluate(() => window.scrollTo(0, 0));
    const p = await workshop.cellPoint(page, 3, 4);
    await page.touchscreen.tap(p.x, p.y);
    assert.equal(at(await cellsOf(page), 3, 4), 13);
    // The viewpoint is turned without keys or a wheel.
    const before = await page.evaluate(() => window.raywalkWorkshop.view());
    await tap("#ws-turn-right");
    await tap("#ws-turn-right");
    await tap("#ws-turn-left");
    const after = await page.evaluate(() => window.raywalkWorkshop.view());
    assert.equal(after.angle, (before.angle + 40) % 1920);
    // A problem tapped in the list below the view brings its cell into sight,
    // clear of the brushes and tools.
    const cells = room();
    cells[30 + 63 * kSide] = 0;
    await setWorld(page, cells);
    await page.evaluate(() => document.getElementById("ws-problems").scrollIntoView());
    await tap("#ws-problems button");
    const cell = await workshop.cellPoint(page, 30, 63);
    assert.equal(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.id, cell),
                 "ws-marks", `the problem's cell at ${JSON.stringify(cell)}`);
    await page.close();
  });

  test("puts the walk's key help and map button away while the workshop is shown, and " +
       "brings them back after it", async () => {
    const page = await session.open(session.url, { viewport: { width: 1400, height: 900 } });
    await page.waitForFunction(() => window.raywalkFrames > 2, { timeout: 10000 });
    const walkHelp = () => page.evaluate(() => ["#keys-help", "#rays-toggle"].map(
        (selector) => document.querySelector(selector).getClientRects().length > 0));
    assert.deepEqual(await walkHelp(), [true, true]);
    await page.keyboard.press("KeyX"); // the map panel open as the workshop opens
    await page.waitForFunction(() => document.body.classList.contains("rays-open"));
    await page.click("#make");
    await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
    assert.deepEqual(await walkHelp(), [false, false]);
    const room = await page.evaluate(() => ({
      panel: document.getElementById("rays").getClientRects().length > 0,
      right: document.getElementById("workshop").getBoundingClientRect().right,
    }));
    assert.deepEqual(room, { panel: false, right: 1400 - 8 });
    assert.equal(await page.$eval("#ws-tips", (tips) => tips.getClientRects().length > 0), true);
    await page.click("#ws-leave");
    await page.waitForFunction(() => document.getElementById("workshop").hidden);
    assert.deepEqual(await walkHelp(), [true, true]);
    await page.close();
  });
});
