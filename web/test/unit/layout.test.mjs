// Where the walk's picture goes on each screen (web/parts/layout.js): the
// five screens a newcomer tries, and the edges of the rule.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { arrange, fit, kColumnMin, kGap, kSmallest } from "../../parts/layout.js";

// The window less the page's margins (8 px each side, 12 above and below).
const room = (width, height) => ({ width: width - 16, height: height - 24 });
// The buttons on the screen at their normal size (64 px): the pad of three
// columns at the left, the two columns of the others at the right, each with
// its 12 px margin, three rows high.
const clusters = { left: 12 + 3 * 64 + 2 * 6, right: 12 + 2 * 64 + 6, height: 3 * 64 + 36 };

describe("the walk's arrangement", () => {
  const cases = [
    // A desktop: the picture as high as the window, the controls in a column beside it.
    { name: "1080p", room: room(1920, 1080), bar: 90, clusters: null,
      arrangement: "beside", width: 1408 },
    { name: "4K", room: room(3840, 2160), bar: 90, clusters: null,
      arrangement: "beside", width: 2848 },
    { name: "a small desktop window", room: room(1280, 720), bar: 90, clusters: null,
      arrangement: "beside", width: 928 },
    // Upright, the picture takes the width; the bar and the buttons' strip below it.
    { name: "a phone upright", room: room(390, 844), bar: 150, clusters,
      arrangement: "below", width: 374 },
    { name: "a tablet upright", room: room(820, 1180), bar: 120, clusters,
      arrangement: "below", width: 804 },
    { name: "a square window", room: room(1000, 1000), bar: 90, clusters: null,
      arrangement: "below", width: 984 },
    // Sideways with the buttons: the picture between them, never under one.
    { name: "a phone sideways, walking", room: room(844, 390), bar: 150, clusters,
      arrangement: "between", width: 844 - 16 - clusters.left - clusters.right - 2 * kGap },
    // Sideways, a walk watched (no buttons): full height, the watch's controls beside.
    { name: "a phone sideways, watching", room: room(844, 390), bar: 120, clusters: null,
      arrangement: "beside", width: 488 },
    // Beside the map panel (40 % of a phone sideways, 430 px of a window): no room
    // between the buttons, and the bar no more than leaves the picture 320 x 240.
    { name: "a phone sideways beside the map panel", room: { width: 844 - 338 - 16, height: 366 },
      bar: 150, clusters: { ...clusters, right: 12 + 2 * 64 + 6 + 338 - 338 }, arrangement: "over",
      width: 488 },
    { name: "a small phone upright", room: room(320, 568), bar: 150, clusters,
      arrangement: "below", width: 304 },
    { name: "a small window beside the map panel", room: room(800 - 430, 600), bar: 400,
      clusters: null, arrangement: "below", width: 320 },
  ];
  for (const c of cases) {
    test(`${c.name}: ${c.arrangement}, the picture ${c.width} wide`, () => {
      const laid = arrange(c.room, c.bar, c.clusters);
      assert.equal(laid.arrangement, c.arrangement);
      assert.equal(laid.picture.width, c.width);
      assert.equal(laid.picture.height, (c.width * 3) / 4);
      // What the room gives up leaves exactly the picture, and all of it within the room.
      assert.ok(laid.picture.width <= c.room.width - laid.beside);
      assert.ok(laid.picture.height <= c.room.height - laid.below);
      assert.ok(Math.abs(Math.min(c.room.width - laid.beside,
                                  ((c.room.height - laid.below) * 4) / 3) - laid.picture.width) < 1e-9);
      if (laid.arrangement === "beside") {
        assert.ok(laid.column >= kColumnMin, `a column of ${laid.column}`);
        assert.equal(laid.picture.width + kGap + laid.column, c.room.width);
      }
    });
  }

  test("a room too small for a column or a picture", () => {
    assert.deepEqual(fit(-5, 100), { width: 0, height: 0 });
    assert.equal(arrange({ width: kColumnMin + kSmallest.width, height: 400 }, 90, null)
        .arrangement, "below", "no column that leaves the picture narrower than 320");
    // Smaller than 320 x 240 anyway: the whole room for the picture, nothing reserved.
    assert.deepEqual(arrange({ width: 200, height: 100 }, 90, null),
                     { arrangement: "below", beside: 0, below: 0, picture: fit(200, 100) });
  });
});
