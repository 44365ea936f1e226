// walk.js: a run of the program, walked or played: the page object the
// program calls (Module.raywalkPage: its mode, screen, frames, turns, the
// walk's end), the console panel and the verdict at the end, and what comes
// after (a walk again, the workshop). What the next walk plays and walks is
// `given`: the walk to play (links.js's walkOf, null for the keyboard's own)
// and the world (null: the built-in one, { label, link } of a #world= link,
// or { label, bytes } of a .raywalk).
import { hashes, query, testMode } from "./address.js";
import { context, draw, hashFrame, nextTask, screen, screenshot, setScreen, shown,
         toggleFullscreen } from "./frames.js";
import { clearGifStatus, offerGif, saveGif } from "./gif.js";
import { keepWalk, showLastWalk } from "./lastwalk.js";
import { watchedWalk } from "./links.js";
import { startProgram } from "./program.js";
import { sound } from "./sound.js";
import { rays } from "../parts/rays.js";
import { parts, settingsPanel as panel } from "../parts/settings.js";
import { watchBar } from "../parts/watch.js";
import { land } from "./views.js";
import { offerWorld } from "./thisworld.js";
import { kScreenHeight, kScreenWidth } from "../contract.js";

export const given = { played: null, world: null };

const panelBox = document.getElementById("console");
const output = document.getElementById("output");
const statusLine = document.getElementById("status");
const again = document.getElementById("again");
const gifButton = document.getElementById("gif");
const walkTools = document.getElementById("walk-tools");
const shareLink = document.getElementById("share-link");
const shareStatus = document.getElementById("share-status");
const verdictLine = document.getElementById("verdict");
const hint = document.getElementById("hint");
let hintTimer = 0;

// One run of the program: its output, frame hashes, the bytes its handler
// got, and the hashes still being computed.
export let run = null;
// What comes once the walk under way has ended (whenEnded).
let then = null;

// So many hashes may be under way before the program waits for them.
const kHashesAhead = 32;

export const page = {
  hashes,
  // Esc while a recording plays: the program ends the walk after this frame.
  stopWanted: false,
  setMode(graphics) {
    screen.hidden = !graphics;
    panelBox.hidden = graphics;
    rays.shown(graphics);
  },
  setScreen(memory, pixels) {
    setScreen(memory, pixels);
    rays.memory(memory);
  },
  // Frame FRAMES - 1 hashed from its RGB bytes at RGB; with CHECK the canvas
  // checked by them (frames.js).
  hashFrame(frames, rgb, check) {
    const list = run.frames;
    const { holds, hash } = hashFrame(run, rgb, check);
    if (!holds) {
      run.module.printErr("raywalk: the canvas does not hold the pixels of frame " +
                          (frames - 1) + " that its hash is taken of");
    }
    run.hashing.push(hash.then((value) => { list[frames - 1] = value; }));
    window.raywalkFrames = frames;
  },
  // Resolves when the program may go on: after `ms` (0: the next task), once
  // the page is shown and the hashes under way are few enough.
  async yield(ms, drawn, frames) {
    if (run.abandoned) return new Promise(() => {}); // the walk runs again in a new run
    window.raywalkFrames = frames;
    if (drawn) draw();
    rays.turn();
    if (ms > 0) await new Promise((resolve) => setTimeout(resolve, ms));
    else await nextTask();
    for (;;) {
      if (document.hidden) await shown();
      else if (run.hashing.length > kHashesAhead) await Promise.all(run.hashing.splice(0));
      else break;
    }
  },
  // The walk's recording (a key script: the document's keys as the program's
  // handler got them, or the script played) and, for a walk played from a
  // recording, the verdict on it (status -1: none).
  walkEnded(recording, status, verdict) {
    run.recording = recording;
    run.verdict = status >= 0 ? { status, text: verdict } : null;
  },
  // A walk watched (parts/watch.js): what the program shows.
  watchState(frame, last, paused, speed, going, live) {
    run.watched = frame;
    watchBar.state(frame, last, paused, speed, going, live);
  },
  // On the way to frame TARGET, unseen, at AT (parts/watch.js).
  watchProgress(at, target) {
    watchBar.progress(at, target);
  },
  // Going back: the walk runs again from its start in a new run of the
  // program, unseen up to FRAME; this run never goes on.
  restartWalk(frame, paused, speed) {
    run.abandoned = true;
    watchBar.seeking(frame); // what is asked for meanwhile waits for the frame
    setTimeout(() => {
      for (const part of parts) part.stop();
      walk(run.edited, { frame, paused, speed });
    }, 0);
  },
  // The keys of the settings panel (parts/settings.js) for the program.
  keySettings: (defaults, codes) => panel.keySettings(defaults, codes),
  keysApplied: (keys) => panel.keysApplied(keys),
  // The view lightened for the first time (keypad + reached the program).
  lightened: () => showHint(false),
  // X: the map panel (parts/rays.js) shown or hidden.
  toggleMap() {
    rays.toggle();
  },
  toggleFullscreen,
  screenshot,
  // The walk by ear (sound.js): a frame's samples, and the keys of sound (0)
  // and where (1).
  sound: (memory, samples, pairs) => sound.frame(memory, samples, pairs),
  ownKey: (command) => (command === 0 ? sound.toggle() : sound.where()),
};

// For the tests: the frame a walk watched shows, and its hash where the page
// hashes frames.
window.raywalkShown = async () => {
  await Promise.all(run.hashing);
  return { frame: run.watched, hash: run.watched === null ? null : run.frames[run.watched] };
};

// The walk starts dark: for its first seconds, until + is first pressed,
// the page says how to see further.
function showHint(shown) {
  clearTimeout(hintTimer);
  hint.hidden = !shown;
  if (shown) hintTimer = setTimeout(() => showHint(false), 10000);
}

// The result once every hash is in.
async function finish(status, why) {
  if (run.done) return;
  run.done = true;
  for (const part of parts) part.stop();
  document.body.classList.remove("walking");
  showHint(false);
  await Promise.all(run.hashing);
  page.setMode(false);
  statusLine.textContent = why || "raywalk ended with exit status " + status + ".";
  again.hidden = false;
  const recording = run.recording || "";
  document.getElementById("keys").textContent = recording;
  // A walk that ran (status 0) can be saved, downloaded and shared: a played
  // one as its own script, a walked one as its recording.
  offerGif(status === 0);
  walkTools.hidden = status !== 0 || recording === "";
  run.gif = { keys: recording, passes: testMode ? query.get("passes") : null,
              heap: query.get("heap"), world: run.world, ended: new Date() };
  // A walk of one's own (walked, or a played one taken over) is kept as the
  // last walk; its panel offers it meanwhile.
  if (status === 0 && recording !== "" && !testMode &&
      !(run.playing && given.played && recording === given.played.script)) {
    keepWalk(recording, run.world, run.gif.ended);
  }
  if (run.verdict) {
    verdictLine.textContent = run.verdict.text;
    verdictLine.className = ["verified", "differs", "unchecked"][run.verdict.status];
    verdictLine.hidden = false;
    document.title = "raywalk: " + run.verdict.text;
  } else {
    document.title = "raywalk (ended)";
  }
  document.getElementById("result").textContent = JSON.stringify({
    status: status,
    stdout: run.stdout,
    stderr: run.stderr,
    frames: run.frames,
  });
  // What was asked for while the walk went on comes first; a walk of the
  // workshop's world then goes back to the workshop; else the panel is the
  // view, its "Walk again" in focus.
  if (then) {
    const next = then;
    then = null;
    next();
  } else if (run.edited && run.edited.ended) {
    again.hidden = true; // "Walk it" walks it again
    run.edited.ended();
    land("workshop");
  } else {
    land("ended");
  }
}

// EDITED: a walk of the workshop's world (its .raywalk). RESUME (a played walk run again,
// parts/watch.js): unseen up to its frame, then paused or playing at its speed, the
// canvas keeping the picture until then.
export function walk(edited, resume) {
  const played = given.played;
  run = { stdout: "", stderr: "", frames: [], recording: null, verdict: null, hashing: [],
          done: false, module: null, hashBytes: 0, world: edited ? edited.world : given.world,
          edited: edited || null, playing: !testMode && played !== null, watched: null,
          abandoned: false };
  page.stopWanted = false;
  window.raywalkFrames = 0;
  output.textContent = "";
  statusLine.textContent = "";
  again.hidden = true;
  offerGif(false);
  clearGifStatus();
  walkTools.hidden = true;
  shareLink.hidden = true;
  shareStatus.textContent = "";
  verdictLine.hidden = true;
  document.getElementById("result").textContent = "";
  if (!resume) document.title = "raywalk"; // a walk watched: the program's title stays
  page.setMode(true);
  if (!resume) context.clearRect(0, 0, kScreenWidth, kScreenHeight);
  document.body.classList.add("walking");
  // A world given to the page, not the workshop's own walked: offered to save or make one from.
  offerWorld(edited ? null : run.world);
  showHint(!testMode && !played);
  showLastWalk();
  const module = run.module = {
    raywalkPage: page,
    raywalkWorld: run.world,
    raywalkTest: testMode ? { keys: query.get("keys"), passes: query.get("passes") }
                          : played ? watchedWalk(played, resume) : null,
    // The program's own settings, each value's every byte, checked by the
    // program with its own messages (a played walk keeps to its recording's
    // frame rate unless ?fps= is given: the program reads it).
    raywalkSettings: { fps: query.has("fps") ? query.get("fps") : null,
                       heap: query.get("heap") },
    arguments: [],
    print(line) {
      run.stdout += line + "\n";
      output.textContent += line + "\n";
    },
    printErr(line) {
      run.stderr += line + "\n";
      output.textContent += line + "\n";
    },
    onRuntimeInitialized() {
      for (const part of parts) part.start(module);
    },
    onExit(status) { finish(status); },
    onAbort(what) { finish(null, "raywalk stopped: " + what); },
  };
  // A played walk hears no keys, buttons or controllers: no buttons then.
  document.body.classList.toggle("played", module.raywalkTest !== null);
  rays.begin(module, module.raywalkTest === null);
  // A new walk (not one run again to go back) is the view: the picture at the
  // top, the focus on it (or on the watch's Pause).
  if (!resume) land(module.raywalkTest !== null && !testMode ? "watch" : "walk");
  startProgram(module).catch((error) => finish(null, "raywalk could not start: " + error));
}

// Whether a walk is under way.
export function walking() {
  return run !== null && !run.done;
}

// Ends the walk under way as its quit key (Esc, unless the settings give
// quit another) pressed and let go would.
function quitWalk() {
  const code = panel.keysOf("quit")[0] || "Escape";
  for (const type of ["keydown", "keyup"]) {
    document.dispatchEvent(new KeyboardEvent(type, { code, key: code }));
  }
}
// NEXT once no walk is under way: at once, or once the walk under way has
// ended as Esc would end it.
export function whenEnded(next) {
  if (!walking()) {
    next();
    return;
  }
  then = next;
  quitWalk();
}
// A recording given to the page ends a walk of the document's keys under
// way (as Esc would) and plays it.
export function walkAnew() {
  whenEnded(() => walk());
}

// A recording being played is not the keyboard's walk, but its quit key (Esc)
// stops it (its verdict then says how far it got), as it stops raywalk --play.
document.addEventListener("keydown", (event) => {
  if (run && run.playing && !run.done && !event.ctrlKey && !event.metaKey &&
      panel.keysOf("quit").includes(event.code)) {
    page.stopWanted = true;
  }
});

again.addEventListener("click", () => {
  again.blur();
  given.played = null; // walked with the keys, whatever was played before
  walk();
});
gifButton.addEventListener("click", () => {
  gifButton.blur();
  saveGif(run.gif);
});
document.getElementById("fullscreen").addEventListener("click", () => toggleFullscreen());

// The page shown when a link's walk cannot be read: nothing runs.
export function refuseLink() {
  page.setMode(false);
  panelBox.hidden = false;
  statusLine.textContent = "This link's walk cannot be read: #walk= holds a key script, " +
                           "raw-deflated, in base64url.";
  document.getElementById("result").textContent =
      JSON.stringify({ status: null, stdout: "", stderr: "", frames: [] });
  document.title = "raywalk (ended)";
}

// The page's walk bars (a recording or a world to open), hidden while the
// workshop is shown.
export function showWalkBars(shown) {
  document.getElementById("walk-bar").hidden = document.getElementById("world-bar").hidden =
      !shown;
  if (!shown) offerWorld(null);
}
// A walk of EDITED (the workshop's world, { label, bytes } of its .raywalk),
// ENDED called when it is over; or, with EDITED null, the page's own walk
// again.
export function walkWorld(edited, ended) {
  document.getElementById("make").hidden = false;
  showWalkBars(true);
  given.played = null;
  walk(edited === null ? null : { world: edited, ended });
}
