// gamepad.js: game controllers through the Gamepad API, plugged in before or
// while the page runs. Each animation frame reads every controller's buttons
// and axes and hands them to one hearer: the walk under way, else a part of
// the page that asked for them while it is shown (the workshop's,
// workshop/keys.js, through pads.listen). The walk gets them
// in the program (RaywalkPad), which gives them the window's meaning: its
// bindings and its thresholds (pad_delivery.h). The buttons go by the API's
// standard layout; the sticks and triggers on SDL's scale.
import { parts } from "./settings.js";

export const pads = {};
(function () {
  "use strict";
  const kMaxPads = 8;
  let module = null; // the walk's
  const listeners = [];
  let hearer = null; // who heard the last frame's
  let known = new Set(); // controllers handed to it, by index

  const scale = (value) => Math.max(-32768, Math.min(32767, Math.round(value * 32767)));

  // Every controller plugged in: its index, its buttons (bit i the standard
  // layout's button i) and its axes: the left stick's x and y, the right's,
  // the left and right triggers.
  function readPads() {
    const out = [];
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) {
      if (!pad || !pad.connected || pad.index >= kMaxPads) continue;
      let buttons = 0;
      pad.buttons.forEach((button, i) => {
        if (i < 32 && button.pressed) buttons |= 1 << i;
      });
      const axis = (i) => scale(pad.axes[i] || 0);
      const trigger = (i) => scale(pad.buttons[i] ? pad.buttons[i].value : 0);
      out.push({ index: pad.index, buttons: buttons >>> 0,
                 axes: [axis(0), axis(1), axis(2), axis(3), trigger(6), trigger(7)] });
    }
    return out;
  }

  const walkHearer = {
    pad(p) {
      module._RaywalkPad(p.index, p.buttons, ...p.axes);
    },
    gone(index) {
      module._RaywalkPadGone(index);
    },
  };

  function poll() {
    requestAnimationFrame(poll);
    const now = module ? walkHearer : listeners.find((listener) => listener.active()) || null;
    if (now !== hearer) {
      // A new hearer hears every controller afresh.
      hearer = now;
      known = new Set();
      if (hearer && hearer.begin) hearer.begin();
    }
    if (!hearer) return;
    const seen = new Set();
    for (const pad of readPads()) {
      hearer.pad(pad);
      seen.add(pad.index);
    }
    for (const index of known) {
      if (!seen.has(index)) hearer.gone(index);
    }
    known = seen;
  }
  requestAnimationFrame(poll);

  parts.push({
    start(walking) {
      module = walking;
      hearer = null;
    },
    stop() {
      module = null;
    },
  });
  // LISTENER: { active(): whether it hears the controllers now (the walk,
  // while there is one, first), begin(): it is to hear them afresh, pad(p):
  // a controller's state this frame, as readPads gives it, gone(index): a
  // controller unplugged }.
  Object.assign(pads, {
    listen(listener) {
      listeners.push(listener);
    },
  });
})();
