// screens.test.mjs: the page as a newcomer meets it on five screens (a phone
// upright and sideways, a tablet, 1080p, 4K): after every change of view (a
// walk, the workshop, back, a walk watched, a walk ended) its main thing is
// within the screen and the focus on a control of that view; at 1080p, 4K and
// on a phone every control of the walk view is reached without covering the
// picture or the buttons on the screen (on a desktop without scrolling), the
// watch's controls are in view with the picture, and the words and names are
// those of the hand in use.
import assert from "node:assert/strict";
import zlib from "node:zlib";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";

const session = support.useBrowser();

const touch = { isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const screens = [
  { name: "a phone", viewport: { width: 390, height: 844, ...touch }, touch: true },
  { name: "a phone sideways", viewport: { width: 844, height: 390, ...touch, isLandscape: true },
    touch: true },
  { name: "a tablet", viewport: { width: 820, height: 1180, ...touch }, touch: true },
  { name: "1080p", viewport: { width: 1920, height: 1080 }, desktop: true },
  { name: "4K", viewport: { width: 3840, height: 2160 }, desktop: true },
];

// A recording of a few seconds' walk, as a link's #walk=.
const script = ["# frame rate: 35 frames a second", "1 4b", "40 cb 48", "70 c8", "90 01 81"]
    .join("\n") + "\n";
const walkLink = "#walk=" + zlib.deflateRawSync(Buffer.from(script)).toString("base64url");

// The boxes of the page's parts on the screen, in CSS pixels: the main thing
// of the view, the focus, the picture, the buttons on the screen, and every
// control of the walk view shown (outside the workshop and the map panel).
function seen(page, main) {
  return page.evaluate((mainId) => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const shown = (element) => element.checkVisibility({ checkVisibilityCSS: true });
    const focus = document.activeElement;
    const controls = Array.from(document.querySelectorAll(
        "main :is(button, summary, input, select, a[href]):not(#workshop *):not(#controls *)"))
        .filter(shown);
    return {
      main: box(document.getElementById(mainId)),
      focus: focus && focus !== document.body
        ? { id: focus.id || focus.textContent.trim().slice(0, 30), box: box(focus),
            inMain: document.getElementById(mainId).contains(focus) ||
                    focus.closest("[data-view]")?.dataset.view === mainId }
        : null,
      picture: shown(document.getElementById("canvas")) ? box(document.getElementById("canvas"))
                                                        : null,
      clusters: Array.from(document.querySelectorAll("#controls .cluster")).filter(shown).map(box),
      controls: controls.map((element) => ({
        id: element.id || element.textContent.trim().slice(0, 30), box: box(element) })),
      window: { width: window.innerWidth, height: window.innerHeight },
    };
  }, main);
}

const within = (inner, outer) => inner.left >= outer.left - 0.5 && inner.top >= outer.top - 0.5 &&
                                  inner.right <= outer.right + 0.5 && inner.bottom <= outer.bottom + 0.5;
const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 &&
                          a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
const screenBox = (view) => ({ left: 0, top: 0, right: view.width, bottom: view.height });

// The view's main thing within the screen and the focus on one of its controls.
async function assertLanded(page, what, main, focusIds) {
  const at = await seen(page, main);
  assert.ok(within(at.main, screenBox(at.window)),
            `${what}: #${main} ${JSON.stringify(at.main)} within the screen ${JSON.stringify(at.window)}`);
  assert.ok(at.focus, `${what}: the focus is on a control`);
  assert.ok(focusIds.includes(at.focus.id), `${what}: the focus on ${at.focus.id}, not ${focusIds}`);
  // In view (the map's canvas is larger than its box, which shows part of it).
  assert.ok(overlap(at.focus.box, screenBox(at.window)), `${what}: the focus in view`);
  return at;
}

// Every control of the walk view reached where it lies: scrolled into view,
// it is within the screen, clear of the picture and of the buttons on the
// screen, and a tap at its middle lands on it.
async function assertReachable(page, screen) {
  const reached = await page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const shown = (element) => element.checkVisibility({ checkVisibilityCSS: true });
    const clusters = () => Array.from(document.querySelectorAll("#controls .cluster"))
        .filter(shown).map(box);
    const picture = document.getElementById("canvas");
    return Array.from(document.querySelectorAll(
        "main :is(button, summary, input, select, a[href]):not(#workshop *):not(#controls *)"))
        .filter(shown).map((element) => {
          element.scrollIntoView({ block: "nearest" });
          const at = box(element);
          const hit = document.elementFromPoint((at.left + at.right) / 2, (at.top + at.bottom) / 2);
          return { id: element.id || element.textContent.trim().slice(0, 30), box: at,
                   lands: hit !== null && (hit === element || element.contains(hit) ||
                                           hit.closest("label")?.control === element),
                   clusters: clusters(), picture: box(picture) };
        });
  });
  assert.ok(reached.length >= 6, JSON.stringify(reached.map((c) => c.id)));
  const window = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  for (const control of reached) {
    assert.ok(within(control.box, screenBox(window)),
              `${screen}: ${control.id} ${JSON.stringify(control.box)} within the screen`);
    assert.ok(control.lands, `${screen}: a tap on ${control.id} lands on it`);
    for (const cluster of control.clusters) {
      assert.ok(!overlap(control.box, cluster), `${screen}: ${control.id} clear of the buttons`);
      assert.ok(!overlap(cluster, control.picture), `${screen}: the buttons clear of the picture`);
    }
    assert.ok(!overlap(control.box, control.picture), `${screen}: ${control.id} clear of the picture`);
  }
}

describe("every view in view on every screen", () => {
  for (const { name, viewport, desktop, touch: touchScreen } of screens) {
    test(`${name} (${viewport.width} x ${viewport.height}): walk, workshop, back, watch, ended`,
         async () => {
      const page = await session.open(session.url, { viewport });
      await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 20000 });
      await assertLanded(page, "a walk", "screen", ["canvas"]);
      const walk = await seen(page, "screen");
      if (desktop) {
        // Everything of the walk view in the first screen, beside the picture.
        for (const control of walk.controls) {
          assert.ok(within(control.box, screenBox(walk.window)),
                    `${control.id} ${JSON.stringify(control.box)} in view without scrolling`);
          assert.ok(!overlap(control.box, walk.picture), `${control.id} clear of the picture`);
        }
        // The picture as large as before: the height of the window less its margins.
        assert.ok(walk.picture.bottom - walk.picture.top >= viewport.height - 24 - 1,
                  JSON.stringify(walk.picture));
      }
      if (name !== "a tablet" && name !== "4K") await assertReachable(page, name);
      // The words for the hand in use.
      const words = await page.evaluate(() => ({
        hint: document.getElementById("hint").textContent,
        help: document.getElementById("keys-help").innerText,
        pad: Array.from(document.querySelectorAll("#controls button"),
                        (b) => b.textContent.trim() === "" ? b.getAttribute("aria-label")
                                                           : b.innerText.trim()),
      }));
      if (touchScreen) {
        assert.equal(words.hint, "Tap + to see further");
        assert.doesNotMatch(words.help, /Alt|F12 screenshot|\bX\b/, words.help);
      } else {
        assert.equal(words.hint, "Press + or = to see further");
      }

      // From far down the page, "Make a world": the workshop at the top, the map in focus.
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      await page.evaluate(() => document.getElementById("make").click());
      await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
      await assertLanded(page, "the workshop", "ws-grid-box", ["ws-marks"]);
      // Back: the walk at the top again.
      await page.evaluate(() => document.getElementById("ws-leave").click());
      await page.waitForFunction(() => !document.getElementById("screen").hidden &&
                                       window.raywalkFrames > 0, { timeout: 20000 });
      await assertLanded(page, "back to the walk", "screen", ["canvas"]);

      // A walk ended: the panel at the top, the focus on Walk again.
      await page.keyboard.down("Escape");
      await page.keyboard.up("Escape");
      await page.waitForFunction(() => document.getElementById("result").textContent !== "",
                                 { timeout: 20000 });
      await assertLanded(page, "a walk ended", "console", ["again"]);

      // A walk watched from its link: the picture and every control of the watch in view.
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      await page.evaluate((fragment) => { window.location.hash = fragment; }, walkLink);
      await page.waitForFunction(() => !document.getElementById("watch").hidden,
                                 { timeout: 20000 });
      const watched = await assertLanded(page, "a walk watched", "screen", ["watch-pause"]);
      const bar = await page.evaluate(() => Array.from(
          document.querySelectorAll("#watch :is(button, input)"), (element) => {
            const r = element.getBoundingClientRect();
            return { id: element.textContent || element.id, height: r.height,
                     box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom } };
          }));
      for (const control of bar) {
        assert.ok(within(control.box, screenBox(watched.window)),
                  `the watch's ${control.id} in view: ${JSON.stringify(control.box)}`);
        assert.ok(!overlap(control.box, watched.picture), `the watch's ${control.id} clear of the picture`);
        if (touchScreen && control.id !== "watch-timeline") {
          assert.ok(control.height >= 44, `the watch's ${control.id} a finger's size: ${control.height}`);
        }
      }
    });
  }
});
