// keys.js: the world workshop (workshop.js) with the keyboard alone
// or a game controller alone. A cursor on the grid, an outlined cell shown
// once keys or a controller move it (hidden again when the pointer goes down
// on the grid, where it then stands), uses the tools as the pointer does,
// through workshop.js's own gestures (its `tools`): Space or
// Enter (a controller's A) is the pointer's button at the cursor, held while
// the cursor moves for a stroke or a rectangle dragged out, or pressed once
// at each corner of a rectangle; every use of it one change, undone as any.
// The grid scrolls to keep the cursor in sight, and a line under the live
// view says where it is and what is there (a live region, for screen readers).
//
// Controllers come from parts/gamepad.js, which hands them to the workshop while it
// is shown (there is no walk then): the d-pad or left stick move the cursor,
// A uses the tool, B takes back what is under way or undoes, X redoes, Y
// takes the next tool, the shoulders the brush before or after, the triggers
// turn the viewpoint and the right stick moves it, L3 and R3 zoom, Back and
// Start go through the workshop's controls as Shift+Tab and Tab do (A presses
// the one with the focus, the d-pad steps a number). The sticks and triggers
// are held by the walk's thresholds (RaywalkWorkshopPadHeld).
import { kMapSide as kSide } from "../contract.js";
import { pads as controllers } from "../parts/gamepad.js";
import { tools } from "./workshop.js";

(function () {
  "use strict";
  const kBrushes = 17; // open floor and the 16 textures
  const kFarStep = 8; // cells a Ctrl+arrow moves the cursor
  // A direction held on a controller moves the cursor once, then again after
  // this long and this many frames (a page that stalls repeats nothing), then
  // every kRepeatEvery.
  const kRepeatDelay = 350;
  const kRepeatFrames = 10;
  const kRepeatEvery = 90;
  // The viewpoint on a controller, at full tilt: world units (64 a cell) and
  // steps of the 1920 of a turn a second.
  const kViewSpeed = 512;
  const kTurnSpeed = 640;
  // Standard layout buttons.
  const kA = 0, kB = 1, kX = 2, kY = 3, kLeftShoulder = 4, kRightShoulder = 5, kBack = 8,
        kStart = 9, kLeftStick = 10, kRightStick = 11, kUp = 12, kDown = 13, kLeft = 14,
        kRight = 15;

  const $ = (id) => document.getElementById(id);
  const section = $("workshop");
  const marks = $("ws-marks");
  const gridBox = $("ws-grid-box");

  let cursor = { column: 1, row: 1 }; // the start cell, to begin with
  let shown = false;
  // The gesture the keys or a controller began (null for none, or the
  // pointer's): what holds it ("key" for Space or Enter, "shift", "pad"; null
  // once let go: a rectangle waiting for its second corner), whether the
  // cursor moved while it was held, and the first corner of a rectangle.
  let own = null;

  const point = () => ({ x: cursor.column * 64 + 32, y: cursor.row * 64 + 32,
                         column: cursor.column, row: cursor.row });
  const rectangle = () => tools.state().tool === "rect" || tools.state().tool === "hollow";

  // ---------------------------------------------------------- the tool at the cursor
  function press(by, shift) {
    if (!tools.shown()) return;
    if (own) {
      finish(); // a second corner, or a second hand on the one button
      return;
    }
    if (tools.gesturing()) return; // the pointer's
    show();
    tools.startGesture(point(), shift);
    own = { by, moved: false, from: { ...cursor } };
    describe();
  }
  function release(by) {
    if (!own || own.by !== by) return;
    own.by = null;
    if (rectangle() && !own.moved) {
      describe(); // pressed once at the first corner: the second press makes it
      return;
    }
    finish();
  }
  function finish() {
    own = null;
    if (tools.gesturing()) tools.endGesture();
    describe();
  }
  function cancel() {
    own = null;
    if (tools.gesturing()) tools.cancelGesture();
    describe();
  }
  function move(columns, rows) {
    const column = Math.max(0, Math.min(kSide - 1, cursor.column + columns));
    const row = Math.max(0, Math.min(kSide - 1, cursor.row + rows));
    show();
    if (own && own.by) own.moved = true;
    if (column === cursor.column && row === cursor.row) return;
    cursor = { column, row };
    if (own && tools.gesturing()) tools.moveGesture(point());
    keepInSight();
    tools.drawMarks();
  }
  // The arrows take the focus to the grid from the workshop's buttons (or
  // from none: a button disabled with the focus lets it go), so that Space
  // and Enter then use the tool there.
  function toGrid() {
    const at = document.activeElement;
    if (!at || at === document.body || (at.tagName === "BUTTON" && section.contains(at))) {
      marks.focus({ preventScroll: true });
    }
  }
  function show() {
    if (shown) return;
    shown = true;
    keepInSight();
    tools.drawMarks();
  }
  function keepInSight() {
    const { zoom } = tools.state();
    const x = cursor.column * zoom, y = cursor.row * zoom;
    const margin = zoom; // a cell beyond it in sight too
    if (x - margin < gridBox.scrollLeft) gridBox.scrollLeft = x - margin;
    else if (x + zoom + margin > gridBox.scrollLeft + gridBox.clientWidth) {
      gridBox.scrollLeft = x + zoom + margin - gridBox.clientWidth;
    }
    if (y - margin < gridBox.scrollTop) gridBox.scrollTop = y - margin;
    else if (y + zoom + margin > gridBox.scrollTop + gridBox.clientHeight) {
      gridBox.scrollTop = y + zoom + margin - gridBox.clientHeight;
    }
  }

  // ---------------------------------------------------------- what is said of it
  function what(value) {
    if (value <= 16) return tools.brushName(value);
    const hex = "0x" + value.toString(16).toUpperCase().padStart(2, "0");
    const wall = value & 63;
    return wall >= 1 && wall <= 16 ? hex + " (" + tools.brushName(wall) + ")" : hex;
  }
  function describe() {
    let text = "";
    if (shown) {
      const { cells, view, problems, tool } = tools.state();
      const { column, row } = cursor;
      const i = column + row * kSide;
      text = "Cell (" + column + ", " + row + "): " + what(cells[i]);
      if (column === 1 && row === 1) text += ", the start";
      if (Math.floor(view.x / 64) === column && Math.floor(view.y / 64) === row) {
        text += ", the viewpoint";
      }
      const problem = problems.errors.find((p) => p.cell === i);
      if (problem) text += "; " + problem.text;
      if (own && (tool === "rect" || tool === "hollow")) {
        text += "; a rectangle from (" + own.from.column + ", " + own.from.row + ")";
      }
    }
    const status = $("ws-cursor");
    if (status.textContent !== text) status.textContent = text;
  }

  tools.listen({
    // The cursor over the marks: a dark edge and a light one, seen on any texture.
    marks(c, zoom) {
      describe();
      if (!shown) return;
      const x = cursor.column * zoom, y = cursor.row * zoom;
      c.strokeStyle = "#000";
      c.lineWidth = Math.max(3, zoom / 4);
      c.strokeRect(x - 1, y - 1, zoom + 2, zoom + 2);
      c.strokeStyle = "#3cf";
      c.lineWidth = Math.max(2, zoom / 6);
      c.strokeRect(x - 1, y - 1, zoom + 2, zoom + 2);
    },
    // The pointer down on the grid at P: what the keys began is taken back,
    // and the cursor, hidden, waits where the pointer went down.
    pointer(p) {
      section.classList.remove("by-pad");
      if (own) cancel();
      cursor = { column: p.column, row: p.row };
      shown = false;
      describe();
    },
  });
  marks.addEventListener("focus", () => {
    if (marks.matches(":focus-visible")) show();
  });

  // ---------------------------------------------------------- the keyboard
  const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  // Shift+arrows hold the button as they go: a stroke painted, a rectangle
  // drawn out, the viewpoint carried (until Shift is let go).
  const shiftTools = new Set(["paint", "rect", "hollow", "view"]);
  document.addEventListener("keydown", (event) => {
    if (!tools.shown() || event.altKey || event.metaKey) return;
    const target = event.target;
    if (["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName) || target.isContentEditable) return;
    section.classList.remove("by-pad");
    const step = arrows[event.key];
    if (step) {
      toGrid();
      if (event.shiftKey && !own && shiftTools.has(tools.state().tool)) press("shift", false);
      const by = event.ctrlKey ? kFarStep : 1;
      move(step[0] * by, step[1] * by);
    } else if ((event.key === " " || event.key === "Enter") && !event.ctrlKey &&
               !["BUTTON", "A", "SUMMARY"].includes(target.tagName)) {
      if (!event.repeat) press("key", event.shiftKey);
    } else if (event.key === "Escape" && own) {
      cancel();
    } else {
      return;
    }
    event.preventDefault();
  });
  document.addEventListener("keyup", (event) => {
    if (event.key === "Shift") release("shift");
    else if (event.key === " " || event.key === "Enter") release("key");
  });
  // The page put away with a key or button held: what it held is let go.
  window.addEventListener("blur", () => {
    if (own && own.by) release(own.by);
  });

  // ---------------------------------------------------------- game controllers
  // Each controller's buttons the frame before, what its sticks and triggers
  // hold, and its directions' repeats.
  const pads = new Map();
  const held = (was, value) => tools.module()._RaywalkWorkshopPadHeld(was ? 1 : 0, value) === 1;
  const directions = [
    { button: kLeft, axis: 0, sign: -1, step: [-1, 0] },
    { button: kRight, axis: 0, sign: 1, step: [1, 0] },
    { button: kUp, axis: 1, sign: -1, step: [0, -1] },
    { button: kDown, axis: 1, sign: 1, step: [0, 1] },
  ];

  function usedByPad() {
    section.classList.add("by-pad");
  }
  // The workshop's controls as Tab goes through them.
  function focusStep(by) {
    const list = Array.from(section.querySelectorAll("button, input, select, textarea, summary, [tabindex]"))
        .filter((e) => !e.disabled && e.tabIndex >= 0 && e.getClientRects().length > 0);
    if (list.length === 0) return;
    const at = list.indexOf(document.activeElement);
    const next = list[at < 0 ? (by > 0 ? 0 : list.length - 1)
                             : (at + by + list.length) % list.length];
    next.focus({ focusVisible: true, preventScroll: true });
    next.scrollIntoView({ block: "nearest", inline: "nearest" });
    if (next === marks) show();
  }
  function focusedControl() {
    const at = document.activeElement;
    return at && at !== marks && at !== document.body && section.contains(at) ? at : null;
  }
  function padApply() {
    const control = focusedControl();
    if (control) {
      if (["BUTTON", "SUMMARY"].includes(control.tagName) ||
          ["file", "checkbox", "radio"].includes(control.type)) {
        control.click();
      }
      return;
    }
    press("pad", false);
  }
  function padMove(step) {
    const control = focusedControl();
    if (control && control.tagName === "INPUT" && control.type === "number" && step[1] !== 0) {
      if (step[1] < 0) control.stepUp();
      else control.stepDown();
      control.dispatchEvent(new Event("input", { bubbles: true }));
      return;
    }
    if (control) marks.focus({ preventScroll: true });
    move(step[0], step[1]);
  }
  function padButton(button) {
    const { brush, tool, zoom } = tools.state();
    if (button === kA) {
      padApply();
    } else if (button === kB) {
      if (own) cancel();
      else tools.undo();
    } else if (button === kX) {
      tools.redo();
    } else if (button === kY) {
      const names = Array.from(document.querySelectorAll("#ws-tools [data-tool]"),
                               (b) => b.dataset.tool);
      if (!own) tools.setTool(names[(names.indexOf(tool) + 1) % names.length]);
    } else if (button === kLeftShoulder || button === kRightShoulder) {
      tools.setBrush((brush + (button === kRightShoulder ? 1 : kBrushes - 1)) % kBrushes);
    } else if (button === kBack || button === kStart) {
      focusStep(button === kStart ? 1 : -1);
    } else if (button === kLeftStick || button === kRightStick) {
      tools.setZoom(zoom + (button === kRightStick ? 2 : -2));
      if (shown) keepInSight();
    } else {
      return;
    }
    describe();
  }

  controllers.listen({
    active: () => tools.shown(),
    begin() {
      pads.clear();
    },
    pad(p) {
      const now = performance.now();
      let pad = pads.get(p.index);
      if (!pad) {
        // What a controller holds when the workshop first hears it does nothing.
        pad = { buttons: p.buttons, axes: new Array(8).fill(false), time: now,
                moves: directions.map(() => null) };
        directions.forEach((d, k) => {
          pad.axes[k] = held(false, d.sign * p.axes[d.axis]);
          if (pad.axes[k] || (p.buttons >>> d.button) & 1) pad.moves[k] = { next: Infinity };
        });
        pads.set(p.index, pad);
        return;
      }
      const elapsed = Math.min(50, now - pad.time) / 1000;
      pad.time = now;
      const pressed = p.buttons & ~pad.buttons;
      const released = pad.buttons & ~p.buttons;
      pad.buttons = p.buttons;
      if (pressed || released) usedByPad();
      for (let button = 0; button < 32; ++button) {
        if ((pressed >>> button) & 1) padButton(button);
      }
      if ((released >>> kA) & 1) release("pad");
      // The cursor: a direction of the d-pad or the left stick.
      directions.forEach((d, k) => {
        pad.axes[k] = held(pad.axes[k], d.sign * p.axes[d.axis]);
        const down = pad.axes[k] || ((p.buttons >>> d.button) & 1) === 1;
        const repeat = pad.moves[k];
        if (!down) {
          pad.moves[k] = null;
        } else if (!repeat) {
          usedByPad();
          padMove(d.step);
          pad.moves[k] = { next: now + kRepeatDelay, frames: 0 };
        } else if (++repeat.frames >= kRepeatFrames && now >= repeat.next) {
          padMove(d.step);
          repeat.next = now + kRepeatEvery;
        }
      });
      // The viewpoint: the right stick moves it, the triggers turn it, each
      // as far as it is pushed.
      const along = (k, value) => {
        pad.axes[k] = held(pad.axes[k], Math.abs(value));
        return pad.axes[k] ? value / 32767 : 0;
      };
      const dx = along(4, p.axes[2]), dy = along(5, p.axes[3]);
      const turn = along(7, p.axes[5]) - along(6, p.axes[4]);
      if (dx !== 0 || dy !== 0 || turn !== 0) {
        usedByPad();
        const { view } = tools.state();
        tools.setView(view.x + dx * kViewSpeed * elapsed, view.y + dy * kViewSpeed * elapsed,
                      view.angle + turn * kTurnSpeed * elapsed);
      }
    },
    gone(index) {
      pads.delete(index);
      if (own && own.by === "pad") release("pad");
    },
  });
})();
