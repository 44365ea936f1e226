// main.js: the page's start-up, the one script of the page around the
// program (bundled into it by esbuild, after the program's module): the
// canvas, the console panel, the settings from the address (?fps=N, ?heap=N,
// ?keys=SCRIPT&passes=N, ?hashes=0|1), a walk to play (#walk=W, or a
// recording dropped or picked), the world to walk (#world=B, or a .raywalk
// dropped or picked), the recording of every walk with its verdict, and the
// result; "Make a world" (or #make) opens the workshop in place of the walk.
//
// The parts are put in in this order, the order they hear the page's events:
// the settings panel, the buttons on the screen, the game controllers, the
// workshop with its keyboard and controllers, the map panel and the controls
// of a walk watched.
import "../parts/settings.js";
import "../parts/controls.js";
import "../parts/gamepad.js";
import { droppedAside, open as openWorkshopView } from "../workshop/workshop.js";
import { openFile as openWorkshopFile } from "../workshop/share.js";
import "../workshop/keys.js";
import "../parts/rays.js";
import "../parts/watch.js";
import { fragment, fragmentHasMake, testMode } from "./address.js";
import { openWorld, playFile } from "./files.js";
import { walkFromAddress, worldFromAddress } from "./links.js";
import { showLastWalk } from "./lastwalk.js";
import "./share.js";
import { given, refuseLink, showWalkBars, walk, walkAnew, whenEnded } from "./walk.js";
import { land, start as startViews } from "./views.js";
import { thisWorldFile } from "./thisworld.js";

const start = document.getElementById("start");
const makeButton = document.getElementById("make");
const workshop = document.getElementById("workshop");

// "Make a world" (or #make) opens the workshop in place of the walk, ending a
// walk under way as Esc would; its "Walk it" walks the edited world and comes
// back at the walk's end.
function openWorkshop() {
  document.getElementById("screen").hidden = true;
  document.getElementById("console").hidden = true;
  makeButton.hidden = true;
  // Worlds and recordings given to the page go to the workshop, or nowhere.
  showWalkBars(false);
  const ready = openWorkshopView();
  land("workshop");
  return ready;
}
function makeWorld() {
  start.hidden = true;
  whenEnded(openWorkshop);
}
makeButton.addEventListener("click", () => {
  makeButton.blur();
  makeWorld();
});
// "Make a world from this one": the world walked opened in the workshop, as
// its file would be (its map, palette and pictures, name, author and
// description).
document.getElementById("remix").addEventListener("click", (event) => {
  event.target.blur();
  const file = thisWorldFile();
  if (!file) return;
  start.hidden = true;
  whenEnded(() => openWorkshop().then(() => openWorkshopFile(file)));
});

// The address's fragment changed (typed, a link followed, Back or Forward):
// #make opens the workshop as "Make a world" does; another fragment's walk
// and world are walked, the workshop put away as "Back to our world" puts it
// (its world stays kept, and "Make a world" brings it back as it was).
window.addEventListener("hashchange", () => {
  if (!fragment("walk") && fragmentHasMake()) {
    if (workshop.hidden) makeWorld();
    return;
  }
  if (!workshop.hidden) {
    workshop.hidden = true;
    makeButton.hidden = false;
    showWalkBars(true);
  }
  given.world = worldFromAddress();
  const next = walkFromAddress();
  given.played = next && !next.unreadable ? next : null;
  walkAnew();
});

// A dropped .raywalk is a world, any other file a recording; on the workshop,
// the workshop's.
document.addEventListener("dragover", (event) => {
  event.preventDefault();
  document.body.classList.add("dropping");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  document.body.classList.remove("dropping");
  const file = event.dataTransfer.files[0];
  if (!workshop.hidden) {
    if (file && /\.raywalk$/i.test(file.name)) openWorkshopFile(file);
    else if (file) droppedAside(file);
    return;
  }
  if (file && /\.raywalk$/i.test(file.name)) openWorld(file);
  else playFile(file);
});

startViews();
given.played = walkFromAddress();
given.world = worldFromAddress();
showLastWalk();
// The keys reach the page once it has the focus; where it has not (opened in
// the background, inside a frame), a click gives it.
if (given.played && given.played.unreadable) {
  given.played = null;
  refuseLink();
} else if (!testMode && !given.played && fragmentHasMake()) {
  openWorkshop();
} else if (testMode || given.played || document.hasFocus()) {
  walk();
} else {
  start.hidden = false;
  start.addEventListener("click", () => {
    start.hidden = true;
    window.focus();
    walk();
  }, { once: true });
}
