// gif.js: Save as GIF. The walk is run again from its key script, unseen and
// unpaced: the same keys give the same frames. The program's GIF writer plans
// each frame (the rectangle that changed, its delay), the module's encoder
// (omggif) encodes it, and the finished file comes to gifDone.
import { download, fileName } from "./download.js";
import { nextTask } from "./frames.js";
import { startProgram } from "./program.js";

const gifButton = document.getElementById("gif");
const gifStatus = document.getElementById("gif-status");

// WALK: { keys, passes, heap, world, ended } of the walk that ended.
export function saveGif(walk) {
  gifButton.disabled = true;
  gifStatus.textContent = "Making the GIF\u2026";
  let gif = null;
  const ended = (message) => {
    gifStatus.textContent = message;
    gifButton.disabled = false;
  };
  // Every other call of the program (canvas, console, keys) does nothing in
  // this run, which never pauses and hashes nothing.
  const quiet = new Proxy({ gifDone(bytes, frames) { gif = { bytes, frames }; },
                            hashes: false, yield: nextTask },
                          { get: (target, name) => (name in target ? target[name] : () => {}) });
  const start = () => startProgram({
    raywalkPage: quiet,
    raywalkTest: { keys: walk.keys, passes: walk.passes, gif: "1" },
    raywalkSettings: { heap: walk.heap },
    raywalkWorld: walk.world,
    arguments: [],
    print() {},
    printErr() {},
    onExit(status) {
      if (status !== 0 || !gif) {
        ended("The GIF could not be made: the walk ended with exit status " + status + ".");
        return;
      }
      const name = fileName(walk.ended, "gif");
      download(new Blob([gif.bytes], { type: "image/gif" }), name);
      ended("Saved " + name + ": " + gif.frames + " frames, " +
            Math.ceil(gif.bytes.length / 1024) + " KiB.");
    },
    onAbort(what) { ended("The GIF could not be made: " + what); },
  }).catch((error) => ended("The GIF could not be made: " + error));
  // The message shows before the run takes the page's thread.
  requestAnimationFrame(() => setTimeout(start, 0));
}

// The status line cleared for a new walk.
export function clearGifStatus() {
  gifStatus.textContent = "";
}
