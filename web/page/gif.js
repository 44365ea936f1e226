// gif.js: Save as GIF. The walk is run again from its key script, unseen and
// unpaced: the same keys give the same frames. The program's GIF writer plans
// each frame (the rectangle that changed, its delay), the module's encoder
// (omggif) encodes it, and the finished file comes to gifDone, as a Blob
// given to the browser part by part (gif_encoder.js). Its size is the one
// chosen beside the button: 320 x 200 (scale 1), or 320 N x 240 N at the
// picture's 4:3 (2 to 8, 2 unless another is chosen), as raywalk-replay
// --gif-scale N makes it. Meanwhile the status says how far it has got;
// Cancel drops the run.
import { download, fileName } from "./download.js";
import { nextTask } from "./frames.js";
import { startProgram } from "./program.js";

const gifButton = document.getElementById("gif");
const gifStatus = document.getElementById("gif-status");
const gifScale = document.getElementById("gif-scale");
const gifScaleLabel = document.getElementById("gif-scale-label");
const gifCancel = document.getElementById("gif-cancel");

// How far the run has got is shown at most this often.
const kProgressMs = 100;
let cancelGif = null;
gifCancel.addEventListener("click", () => {
  gifCancel.blur();
  if (cancelGif) cancelGif();
});

// "frame N of TOTAL (P %, R frames a second, S s left)", from the run's BEGUN.
function progressText(frames, total, begun) {
  const rate = frames / Math.max(1e-3, (performance.now() - begun) / 1000);
  const left = Math.max(0, total - frames) / Math.max(1, rate);
  return "Making the GIF: frame " + frames + " of " + total + " (" +
         Math.floor((100 * frames) / Math.max(1, total)) + " %, " + Math.round(rate) +
         " frames a second, " + Math.ceil(left) + " s left)\u2026";
}

// WALK: { keys, passes, heap, world, ended } of the walk that ended.
export function saveGif(walk) {
  gifButton.disabled = true;
  gifStatus.textContent = "Making the GIF\u2026";
  gifCancel.hidden = false;
  let gif = null;
  let over = false;
  let shownAt = 0;
  const begun = performance.now();
  const ended = (message) => {
    if (over) return;
    over = true;
    cancelGif = null;
    gifStatus.textContent = message;
    gifCancel.hidden = true;
    gifButton.disabled = false;
  };
  // Cancelled, the run is never given its turn again, and is let go.
  cancelGif = () => ended("The GIF was cancelled.");
  const progress = (frames, total) => {
    if (over || performance.now() - shownAt < kProgressMs) return;
    shownAt = performance.now();
    gifStatus.textContent = progressText(frames, total, begun);
  };
  // Every other call of the program (canvas, console, keys) does nothing in
  // this run, which never pauses and hashes nothing.
  const quiet = new Proxy({ gifDone(file, frames) { gif = { file, frames }; },
                            gifProgress: progress, hashes: false,
                            yield: () => (over ? new Promise(() => {}) : nextTask()) },
                          { get: (target, name) => (name in target ? target[name] : () => {}) });
  const start = () => startProgram({
    raywalkPage: quiet,
    raywalkTest: { keys: walk.keys, passes: walk.passes, gif: gifScale.value },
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
      if (over) return;
      const name = fileName(walk.ended, "gif");
      download(gif.file, name);
      ended("Saved " + name + ": " + gif.frames + " frames, " +
            Math.ceil(gif.file.size / 1024) + " KiB.");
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

// "Save as GIF" and its size offered (a walk that ran) or not.
export function offerGif(offered) {
  gifButton.hidden = gifScaleLabel.hidden = !offered;
}
