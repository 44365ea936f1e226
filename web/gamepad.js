// gamepad.js: game controllers through the Gamepad API, plugged in before or
// while the page runs. Each animation frame hands every controller's buttons
// and axes to the program (raywalk_pad), which gives them the window's
// meaning: its bindings and its thresholds (pad_delivery.h). The buttons go by
// the API's standard layout; the sticks and triggers on SDL's scale.
(function () {
  "use strict";
  const kMaxPads = 8;
  let module = null;
  let known = new Set(); // controllers handed over, by index
  let generation = 0; // one polling loop per walk

  const scale = (value) => Math.max(-32768, Math.min(32767, Math.round(value * 32767)));

  function poll(mine) {
    if (!module || mine !== generation) return;
    const seen = new Set();
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) {
      if (!pad || !pad.connected || pad.index >= kMaxPads) continue;
      let buttons = 0;
      pad.buttons.forEach((button, i) => {
        if (i < 32 && button.pressed) buttons |= 1 << i;
      });
      const axis = (i) => scale(pad.axes[i] || 0);
      const trigger = (i) => scale(pad.buttons[i] ? pad.buttons[i].value : 0);
      module._raywalk_pad(pad.index, buttons >>> 0, axis(0), axis(1), axis(2), axis(3),
                          trigger(6), trigger(7));
      seen.add(pad.index);
    }
    for (const index of known) {
      if (!seen.has(index)) module._raywalk_pad_gone(index);
    }
    known = seen;
    requestAnimationFrame(() => poll(mine));
  }

  window.raywalkParts.push({
    start(walking) {
      module = walking;
      known = new Set();
      const mine = ++generation;
      requestAnimationFrame(() => poll(mine));
    },
    stop() {
      module = null;
    },
  });
})();
