// The hand in use and the words for it (web/parts/hand.js).
import assert from "node:assert/strict";
import { test } from "node:test";
import { firstHand, handOf, kWords } from "../../parts/hand.js";

test("the hand at first: the address's ?touch= over the screen's kind", () => {
  const cases = [
    ["", false, "keys"], ["", true, "touch"],
    ["touch=1", false, "touch"], ["touch=0", true, "keys"], ["touch=2", true, "touch"],
  ];
  for (const [search, coarse, hand] of cases) {
    assert.equal(firstHand(new URLSearchParams(search), coarse), hand, `${search} ${coarse}`);
  }
});

test("the hand each event shows, and the words for it", () => {
  const cases = [
    [{ type: "click", pointerType: "touch" }, "touch"],
    [{ type: "click", pointerType: "mouse" }, null],
    [{ type: "click", pointerType: "" }, null], // a click without a pointer: the keyboard's
    [{ type: "touchend", defaultPrevented: true }, "touch"], // on the buttons on the screen
    [{ type: "touchend", defaultPrevented: false }, null], // a tap: its click tells
    [{ type: "touchstart" }, null],
    [{ type: "pointerdown", pointerType: "touch" }, null],
    [{ type: "keydown", code: "Equal" }, "keys"],
    [{ type: "keyup", code: "Equal" }, null],
  ];
  for (const [event, hand] of cases) assert.equal(handOf(event), hand, JSON.stringify(event));
  assert.equal(kWords.touch.further, "Tap + to see further");
  assert.equal(kWords.keys.further, "Press + or = to see further");
});
