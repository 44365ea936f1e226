// files.js: walks and worlds as files: a recording (a .keys file) or a world
// (a .raywalk) picked with the page's file buttons, the last walk kept
// (lastwalk.js) watched again or downloaded. A recording ends a walk of the
// document's keys under way (as Esc would) and plays it; a world is walked
// with the keys. The program reads and checks either; a bad one ends the
// walk with its message, and the page takes the next.
import { kBundleFileLimit, kKeyScriptMaxBytes } from "../contract.js";
import { download, fileName, within } from "./download.js";
import { lastWalk } from "./lastwalk.js";
import { walkOf } from "./links.js";
import { given, walkAnew } from "./walk.js";

export async function playFile(file) {
  if (!file) return;
  given.played = walkOf(await within(file, kKeyScriptMaxBytes).text(), file.name);
  walkAnew();
}
export async function openWorld(file) {
  if (!file) return;
  given.world = { label: file.name,
                  bytes: new Uint8Array(await within(file, kBundleFileLimit).arrayBuffer()) };
  given.played = null;
  walkAnew();
}

const worldFile = document.getElementById("world-file");
worldFile.addEventListener("change", () => {
  openWorld(worldFile.files[0]);
  worldFile.value = "";
  worldFile.blur();
});
const walkFile = document.getElementById("walk-file");
walkFile.addEventListener("change", () => {
  playFile(walkFile.files[0]);
  walkFile.value = "";
  walkFile.blur();
});

document.getElementById("last-walk-watch").addEventListener("click", (event) => {
  event.target.blur();
  const kept = lastWalk();
  if (!kept) return;
  given.world = kept.world === null ? null : { label: kept.label || "#world=", link: kept.world };
  given.played = walkOf(kept.recording, "your last walk");
  walkAnew();
});
document.getElementById("last-walk-download").addEventListener("click", (event) => {
  event.target.blur();
  const kept = lastWalk();
  if (!kept) return;
  const ended = new Date(kept.ended);
  download(new Blob([kept.recording], { type: "text/plain" }),
           fileName(isNaN(ended) ? new Date() : ended, "keys"));
});
