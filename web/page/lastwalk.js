// lastwalk.js: the last walk of one's own, kept in the browser's storage (at
// most kLastWalkChars of it, with its world's link) so that the next walk, a
// reload or leaving the page does not throw it away: offered under the
// picture to watch again or download (files.js), until a newer walk takes
// its place.
import { testMode } from "./address.js";
import { worldLinkOf } from "./links.js";

export const kLastWalk = "raywalk.lastWalk";
export const kLastWalkChars = 1 << 20;

// The walk kept ({ recording, world, label, ended }), or null: none, damaged,
// or no storage.
export function lastWalk() {
  try {
    const kept = JSON.parse(localStorage.getItem(kLastWalk));
    return kept && typeof kept.recording === "string" && kept.recording !== "" &&
           (kept.world === null || typeof kept.world === "string") ? kept : null;
  } catch {
    return null;
  }
}
// Keeps RECORDING, walked in WALKED (null: the built-in world), ended at
// ENDED; true when it is kept.
export function keepWalk(recording, walked, ended) {
  const text = JSON.stringify({ recording, world: worldLinkOf(walked),
                                label: walked ? walked.label : null,
                                ended: ended.toISOString() });
  try {
    if (text.length <= kLastWalkChars) {
      localStorage.setItem(kLastWalk, text);
      document.getElementById("last-walk").hidden = true;
      return true;
    }
  } catch {
    // not kept
  }
  // Too long, or no storage: the panel offers it while it is shown, and the
  // walk kept before stays.
  showLastWalk();
  return false;
}
export function showLastWalk() {
  const kept = testMode ? null : lastWalk();
  const bar = document.getElementById("last-walk");
  bar.hidden = kept === null;
  if (!kept) return;
  const ended = new Date(kept.ended);
  document.getElementById("last-walk-when").textContent = isNaN(ended)
      ? "kept in this browser" : "ended " + ended.toLocaleString();
}
