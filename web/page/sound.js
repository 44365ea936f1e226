// sound.js: the walk by ear in the page. The program makes every frame's
// sound (tools/common/sound.h: 48 kHz, 16-bit stereo, the samples of
// raywalk-replay --wav) in its own memory and hands it over as the frame is
// shown (Module.raywalkPage.sound); while the person has the sound on, Web
// Audio plays those samples as they are, one buffer a frame after the last,
// nothing in between to change them. Browsers let sound start only at a
// person's gesture: the Sound button, the sound key (M unless set otherwise),
// or the first click or key once the stored setting has it on. The where key
// (L) says where the player is in the live region under the picture, for a
// screen reader. The setting (on or off, the volume, the sweeps a second) is
// kept in the browser's storage; the volume and the sweeps go to the program
// at the start of each walk and at each change (RaywalkSoundSettings).
import { query, testMode } from "./address.js";
import { kSoundRate } from "../contract.js";
import { parts } from "../parts/settings.js";

const button = document.getElementById("sound");
const whereLine = document.getElementById("where");
const volumeInput = document.getElementById("sound-volume");
const rhythmInput = document.getElementById("sound-rhythm");

function stored(name) {
  try {
    return window.localStorage.getItem("raywalk." + name);
  } catch {
    return null;
  }
}
function store(name, value) {
  try {
    window.localStorage.setItem("raywalk." + name, value);
  } catch {
    // not kept: the setting lasts while the page is open
  }
}

let on = stored("sound") === "on";
let audio = null; // the AudioContext, made at a person's gesture
let next = 0; // when the next frame's samples start, in the context's time
let module = null; // the program's module while a walk runs
// For the tests (?keys=...&sound=1): every frame's samples as the module held them.
const heard = testMode && query.get("sound") === "1" ? [] : null;

const kAhead = 0.05; // seconds: how far ahead the first frame is put
const kQueuedMost = 0.2; // seconds: more queued, and a frame is left out

for (const [input, name] of [[volumeInput, "soundVolume"], [rhythmInput, "soundRhythm"]]) {
  const value = stored(name);
  if (value !== null) input.value = value;
  input.addEventListener("change", () => {
    store(name, input.value);
    tellProgram();
  });
}

function tellProgram() {
  if (module) module._RaywalkSoundSettings(Number(volumeInput.value), Number(rhythmInput.value));
}

function show() {
  button.setAttribute("aria-pressed", on ? "true" : "false");
  button.textContent = on ? "Sound on" : "Sound";
}

// At a gesture: the context made, or woken.
function wake() {
  if (!on) return;
  if (audio === null) audio = new AudioContext({ sampleRate: kSoundRate });
  if (audio.state === "suspended") audio.resume();
}
for (const type of ["pointerdown", "keydown"]) document.addEventListener(type, wake, true);

export const sound = {
  start(m) {
    module = m;
    next = 0;
    tellProgram();
  },
  stop() {
    module = null;
  },
  // A frame's PAIRS left and right samples at byte SAMPLES of the module's MEMORY.
  frame(memory, samples, pairs) {
    if (heard) heard.push(memory.slice(samples, samples + pairs * 4));
    if (!on || audio === null || audio.state !== "running" || pairs === 0) return;
    const now = audio.currentTime;
    if (next < now) next = now + kAhead;
    if (next > now + kAhead + kQueuedMost) return; // in step with the frames shown
    const buffer = audio.createBuffer(2, pairs, kSoundRate);
    const left = buffer.getChannelData(0);
    const right = buffer.getChannelData(1);
    const values = new Int16Array(memory.buffer, samples, pairs * 2);
    for (let i = 0; i < pairs; ++i) {
      left[i] = values[2 * i] / 32768;
      right[i] = values[2 * i + 1] / 32768;
    }
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.start(next);
    next += pairs / kSoundRate;
  },
  toggle() {
    on = !on;
    store("sound", on ? "on" : "off");
    show();
    wake();
    if (!on && audio !== null) audio.suspend();
    whereLine.textContent = on ? "Sound on" : "Sound off";
  },
  // Where the player is, in words, into the live region.
  where() {
    if (!module) return;
    const pointer = module._RaywalkWhereAmI();
    const heap = module.HEAPU8;
    let end = pointer;
    while (heap[end] !== 0) ++end;
    // The same words again are said again.
    whereLine.textContent = "";
    whereLine.textContent = new TextDecoder().decode(heap.subarray(pointer, end));
  },
};
parts.push(sound);

button.addEventListener("click", () => sound.toggle());
show();

// For the tests: the samples every frame handed over, one byte string of
// them (as raywalk-replay --wav's data), in base64.
window.raywalkSoundBytes = () => {
  if (!heard) return null;
  let text = "";
  for (const chunk of heard) {
    for (let i = 0; i < chunk.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, chunk.subarray(i, i + 0x8000));
    }
  }
  return btoa(text);
};
