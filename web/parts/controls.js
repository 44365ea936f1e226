// controls.js: the buttons on the screen for a touch screen (or ?touch=1):
// a pad of four arrows and +, −, Esc, F12 and fullscreen. Each stands for a
// command and hands its presses to the program (RaywalkTouch), which sends
// the command's key's bytes through the keyboard's path. The pad takes
// several fingers at once, and a finger sliding from one arrow to another
// lets go of the first and holds the second. Fullscreen acts on the release
// (the browser allows it only then).
import { toggleFullscreen } from "../page/frames.js";
import { parts, settingsPanel as panel } from "./settings.js";

(function () {
  "use strict";
  const query = new URLSearchParams(window.location.search);
  const controls = document.getElementById("controls");
  const fullscreen = 8; // the commands' order in the program (key_bindings.h)
  let module = null;
  const held = new Set(); // commands held by the screen's buttons

  function press(command, down) {
    if (down ? held.has(command) : !held.has(command)) return;
    if (down) held.add(command);
    else held.delete(command);
    if (command === fullscreen) {
      if (!down) toggleFullscreen();
    } else if (module) {
      module._RaywalkTouch(command, down ? 1 : 0);
    }
  }

  function commandAt(x, y) {
    const element = document.elementFromPoint(x, y);
    const button = element && element.closest("#controls [data-command]");
    return button ? Number(button.dataset.command) : null;
  }

  // Every touch event: the buttons under the fingers now are held, the others let go.
  const touching = new Map(); // touch identifier -> command
  function onTouch(event) {
    event.preventDefault();
    const now = new Map();
    for (const touch of event.touches) {
      const command = commandAt(touch.clientX, touch.clientY);
      if (command !== null) now.set(touch.identifier, command);
    }
    const wanted = new Set(now.values());
    for (const command of new Set(touching.values())) {
      if (!wanted.has(command)) press(command, false);
    }
    for (const command of wanted) press(command, true);
    touching.clear();
    for (const [id, command] of now) touching.set(id, command);
  }
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"]) {
    controls.addEventListener(type, onTouch, { passive: false });
  }

  // A mouse or pen on a button holds it until let go; a click without a
  // pointer (a screen reader, the keyboard) is a press and a release.
  let pointerCommand = null;
  controls.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch") return;
    const command = commandAt(event.clientX, event.clientY);
    if (command === null) return;
    event.preventDefault();
    pointerCommand = command;
    press(command, true);
  });
  window.addEventListener("pointerup", (event) => {
    if (event.pointerType === "touch" || pointerCommand === null) return;
    press(pointerCommand, false);
    pointerCommand = null;
  });
  controls.addEventListener("click", (event) => {
    const button = event.target.closest("[data-command]");
    if (!button || event.detail !== 0) return;
    const command = Number(button.dataset.command);
    press(command, true);
    press(command, false);
  });
  controls.addEventListener("contextmenu", (event) => event.preventDefault());

  // What the program let go of itself (the page lost the focus or was hidden:
  // all but Esc, whose release would quit) or with its end (all).
  const quit = 6;
  function forget(keepQuit) {
    const keep = keepQuit && held.has(quit);
    held.clear();
    if (keep) held.add(quit);
    for (const [id, command] of touching) {
      if (!held.has(command)) touching.delete(id);
    }
    if (!held.has(pointerCommand)) pointerCommand = null;
  }

  // Shown on a touch screen, or with ?touch=1 (?touch=0 never), at the size
  // the settings give (hidden there too).
  function touchScreen() {
    if (query.get("touch") === "1") return true;
    if (query.get("touch") === "0") return false;
    return navigator.maxTouchPoints > 0 || window.matchMedia("(pointer: coarse)").matches;
  }
  function layout() {
    const size = panel.touchSize();
    controls.dataset.size = size;
    const shown = touchScreen() && size !== "hidden";
    document.body.classList.toggle("touch", shown);
  }

  parts.push({
    start(walking) {
      module = walking;
      layout();
    },
    stop() {
      forget(false);
      module = null;
    },
    layout,
  });
  window.addEventListener("blur", () => forget(true));
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) forget(true);
  });
})();
