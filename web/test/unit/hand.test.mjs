// The hand in use and the words for it (web/parts/hand.mjs).
import assert from "node:assert/strict";
import { test } from "node:test";
import { firstHand, handOf, kWords } from "../../parts/hand.mjs";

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
    [{ type: "touchstart" }, "touch"],
    [{ type: "pointerdown", pointerType: "touch" }, "touch"],
    [{ type: "pointerdown", pointerType: "mouse" }, "keys"],
    [{ type: "pointerdown", pointerType: "pen" }, null],
    [{ type: "keydown", code: "Equal" }, "keys"],
    [{ type: "keyup", code: "Equal" }, null],
    [{ type: "touchend" }, null],
  ];
  for (const [event, hand] of cases) assert.equal(handOf(event), hand, JSON.stringify(event));
  assert.equal(kWords.touch.further, "Tap + to see further");
  assert.equal(kWords.keys.further, "Press + or = to see further");
});
