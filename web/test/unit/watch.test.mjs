// watch.test.mjs: the controls of a walk watched (web/parts/watch.js): what
// is asked for while the program is on its way to a frame waits, in order,
// until the frame is shown (a screenshot too), the timeline's drags on the
// way make one seek, a run again keeps what waits, and a walk taken over
// hears none of the controls.
import test from "node:test";
import assert from "node:assert/strict";
import { element } from "../../test-support/fake_page.mjs";
import { kWatchFaster, kWatchForward, kWatchPause, kWatchSeek } from "../../contract.js";
import { parts, settingsPanel } from "../../parts/settings.js";
import { watchBar } from "../../parts/watch.js";

settingsPanel.keysApplied("quit=Escape\nscreenshot=F12\nfullscreen=Alt+Enter\n");
const task = () => new Promise((resolve) => setTimeout(resolve, 0));

// A run of a walk watched (from FRAME, unseen up to it, where given): what
// the program is asked, in order. While SEEKING (a frame) is asked for, the
// program says it is on its way there, as RaywalkWatch's seek does.
function watched(frame = null) {
  const calls = [];
  const walking = {
    raywalkTest: { watch: "1", frame },
    _RaywalkWatch(command, at) {
      calls.push([command, at]);
      if (command === kWatchSeek) watchBar.state(10, 100, true, 1, true, false);
    },
  };
  for (const part of parts) part.start(walking);
  return calls;
}
const stopAll = () => { for (const part of parts) part.stop(); };
function key(code, type = "keydown") {
  const event = Object.assign(new Event(type, { cancelable: true }),
                              { code, altKey: false, ctrlKey: false, metaKey: false, repeat: false });
  document.dispatchEvent(event);
  return event;
}
function drag(frame) {
  element("watch-timeline").value = String(frame);
  element("watch-timeline").dispatchEvent(new Event("input"));
}
const shots = () => element("canvas").blobs;

test("a control goes to the program at once while a frame is shown", () => {
  const calls = watched();
  watchBar.state(5, 100, true, 1, false, false);
  assert.equal(key("Period").defaultPrevented, true, "the control's key is the watch's");
  key("Period", "keyup");
  key("BracketRight");
  assert.deepEqual(calls, [[kWatchForward, 0], [kWatchFaster, 0]]);
  assert.equal(key("Escape").defaultPrevented, false, "the quit key is the walk's");
  stopAll();
});

test("on the way to a frame, what is asked for waits, in order, a screenshot too", async () => {
  const calls = watched(40); // opened at a link's frame: on its way there
  key("Space");
  key("F12");
  key("Period");
  const before = shots();
  assert.deepEqual(calls, [], "nothing before the frame is shown");
  watchBar.state(39, 100, false, 1, true, false); // still on the way
  await task();
  assert.deepEqual(calls, []);
  watchBar.state(40, 100, true, 1, false, false); // there
  assert.deepEqual(calls, [], "in a task of its own");
  await task();
  assert.deepEqual(calls, [[kWatchPause, 0], [kWatchForward, 0]]);
  assert.equal(shots(), before + 1, "the screenshot of the frame asked for");
  stopAll();
});

test("the timeline dragged on the way makes one seek, and what follows a seek waits for it", async () => {
  const calls = watched(20);
  for (const frame of [30, 31, 35]) drag(frame);
  key("Period");
  drag(60);
  drag(64);
  watchBar.state(20, 100, true, 1, false, false);
  await task();
  // The first seek goes and puts the program on its way again: the rest waits for that frame.
  assert.deepEqual(calls, [[kWatchSeek, 35]]);
  watchBar.state(35, 100, true, 1, false, false);
  await task();
  assert.deepEqual(calls, [[kWatchSeek, 35], [kWatchForward, 0], [kWatchSeek, 64]]);
  stopAll();
});

test("a run again keeps what waits for its frame; a walk taken over hears no control", async () => {
  const first = watched();
  watchBar.state(50, 100, true, 1, false, false);
  watchBar.seeking(10); // going back: the walk runs again from its start
  key("Period");
  stopAll();
  assert.deepEqual(first, []);
  const second = watched(10);
  watchBar.state(10, 100, true, 1, false, false);
  await task();
  assert.deepEqual(second, [[kWatchForward, 0]], "asked for in the run before, done in this one");
  // Taken over: the walk is live, the controls' keys are the walk's own.
  key("Period");
  watchBar.state(11, 100, false, 1, false, true);
  assert.equal(key("BracketRight").defaultPrevented, false);
  assert.equal(key("Period", "keyup").defaultPrevented, true,
               "the release of a control held before is the watch's too");
  await task();
  assert.deepEqual(second, [[kWatchForward, 0], [kWatchForward, 0]]);
  stopAll();
});
