"use strict";
// watch.js: the controls of a walk the page plays (a recording played,
// dropped or shared): the same keys as the window's, by position (Space, . ,
// PgDn PgUp Home End ] [ T), the keys of screenshot (of the frame shown) and
// fullscreen as the settings bind them (F12 and Alt+Enter unless set
// otherwise), the buttons of #watch, the timeline under the canvas and the
// frame number and state beside it. The program does what they ask
// (RaywalkWatch in tools/page.cpp) and says what it shows (the page's
// watchState); what is asked for on the way to a frame waits for it. While a
// walk is watched these keys never reach the program; a live walk's keys, a
// walk taken over's among them, are its own.

// The program's commands (tools/page.cpp's WatchCommand).
import {
  kWatchBack as kBack, kWatchFaster as kFaster, kWatchFirst as kFirst, kWatchForward as kForward,
  kWatchJumpBack as kJumpBack, kWatchJumpOn as kJumpOn, kWatchLast as kLast, kWatchPause as kPause,
  kWatchSeek as kSeek, kWatchSlower as kSlower, kWatchTakeOver as kTakeOver,
} from "../contract.js";
import { screenshot as takeScreenshot, toggleFullscreen } from "../page/frames.js";
import { parts, settingsPanel as panel } from "./settings.js";

export const watchBar = {};
(function () {
  const keys = { Space: kPause, Period: kForward, Comma: kBack, PageDown: kJumpOn,
                 PageUp: kJumpBack, Home: kFirst, End: kLast, BracketRight: kFaster,
                 BracketLeft: kSlower, KeyT: kTakeOver };
  const bar = document.getElementById("watch");
  const timeline = document.getElementById("watch-timeline");
  const stateLine = document.getElementById("watch-state");
  const pauseButton = document.getElementById("watch-pause");
  let module = null; // the run of a walk watched
  let live = false;  // taken over
  let dragging = false;
  let going = false; // on the way to a frame asked for
  let rerun = false; // going back: the walk runs again, a new run of the program to come
  // What was asked for on the way, done in order once the frame is shown: the
  // controls' commands ({ command, frame }) and screenshots ({ shot: true }),
  // kept over a run again, as a window keeps the keys pressed while it works.
  const waiting = [];
  let flushQueued = false;

  // A walk watched, or one whose run again is to come.
  function watching() {
    return !live && (module !== null || rerun);
  }
  function send(command, frame) {
    if (!watching()) return;
    if (going || waiting.length > 0 || module === null) {
      const last = waiting[waiting.length - 1];
      // The timeline dragged on the way: the frame it was let go at.
      if (command === kSeek && last && last.command === kSeek) last.frame = frame;
      else waiting.push({ command, frame });
      return;
    }
    module._RaywalkWatch(command, frame || 0);
  }
  function screenshot() {
    if (going || waiting.length > 0) waiting.push({ shot: true });
    else takeScreenshot();
  }
  // The frame asked for is shown: what waited, up to the next that goes on
  // the way to a frame; in a task of its own, as a key pressed then would be.
  function flush() {
    flushQueued = false;
    while (waiting.length > 0 && !going && module !== null && !live) {
      const next = waiting.shift();
      if (next.shot) takeScreenshot();
      else module._RaywalkWatch(next.command, next.frame || 0);
    }
  }

  // The keys held that were the controls': their releases are the controls'
  // too, after a take-over as well (the program never had them pressed).
  const held = new Set();
  function swallow(event) {
    event.preventDefault();
    event.stopImmediatePropagation();
  }
  function onKey(event) {
    if (event.type === "keyup" && held.delete(event.code)) {
      swallow(event);
      return;
    }
    if (!watching() || event.ctrlKey || event.metaKey) return;
    // As in a live walk, the keys of screenshot and fullscreen act whatever
    // else they are, and the quit key stops the walk (page/walk.js).
    const settings = panel;
    const key = (event.altKey ? "Alt+" : "") + event.code;
    if (settings.keysOf("screenshot").includes(key)) {
      swallow(event);
      held.add(event.code);
      if (!event.repeat) screenshot();
    } else if (settings.keysOf("fullscreen").includes(key)) {
      swallow(event);
      held.add(event.code);
      if (!event.repeat) toggleFullscreen();
    } else if (!event.altKey && event.code in keys && !settings.keysOf("quit").includes(event.code)) {
      swallow(event);
      held.add(event.code);
      send(keys[event.code]);
    }
  }
  document.addEventListener("keydown", onKey, true);
  document.addEventListener("keyup", onKey, true);

  for (const button of bar.querySelectorAll("button[data-watch]")) {
    button.addEventListener("click", () => {
      button.blur();
      send(Number(button.dataset.watch));
    });
  }
  timeline.addEventListener("input", () => {
    dragging = true;
    send(kSeek, Number(timeline.value));
  });
  timeline.addEventListener("change", () => {
    dragging = false;
    timeline.blur();
  });

  Object.assign(watchBar, {
    // What the program shows: frame FRAME of 0..LAST, paused or playing at
    // SPEED, on the way to another frame (GOING), or (LIVE) the walk taken over there.
    state(frame, last, paused, speed, isGoing, isLive) {
      live = isLive;
      going = isGoing;
      if (!going && waiting.length > 0 && !flushQueued) {
        flushQueued = true;
        setTimeout(flush, 0);
      }
      bar.dataset.frame = String(frame);
      bar.dataset.state = isLive ? "live" : paused ? "paused" : "playing";
      if (isLive) {
        stateLine.textContent = "Live from frame " + frame + ": the walk is yours";
        bar.classList.add("live");
        document.body.classList.remove("played"); // the buttons on the screen are heard now
        return;
      }
      timeline.max = String(last);
      if (!dragging) timeline.value = String(frame);
      stateLine.textContent = "Frame " + frame + " of " + last + ", " +
                              (paused ? "paused" : "playing " + speed);
      pauseButton.textContent = paused ? "Play" : "Pause";
    },
    // Running the walk again, unseen up to FRAME.
    seeking(frame) {
      going = true;
      rerun = true;
      stateLine.textContent = "Going to frame " + frame + "\u2026";
    },
  });

  parts.push({
    start(walking) {
      const test = walking.raywalkTest;
      module = test && test.watch ? walking : null;
      live = false;
      going = false;
      bar.classList.remove("live");
      bar.hidden = module === null;
      if (module && test.frame !== null && test.frame !== undefined) {
        watchBar.seeking(test.frame); // what was asked for waits for it
      } else {
        waiting.length = 0;
      }
      rerun = false;
    },
    stop() {
      module = null;
      if (!rerun) bar.hidden = true;
    },
  });
})();
