// frames.js: the picture and its hashes. The program's pixels (320 x 200 RGBA
// in its memory) as the canvas's image, put on the canvas at most once
// between two of the browser's display frames; in test mode each frame's own
// RGB bytes hashed, and the canvas read back to check that it holds them (the
// first frame of a run, every screenshot); the screenshot and fullscreen of
// the picture; the browser's turn for the program.
import { kScreenHeight, kScreenWidth } from "../contract.js";
import { download } from "./download.js";

export const canvas = document.getElementById("canvas");
// No alpha: every pixel of the program's is opaque, and the canvas keeps them
// as they are (read back only to check).
export const context = canvas.getContext("2d", { alpha: false });
export const screen = document.getElementById("screen");

export let heap = null; // the program's memory
export let image = null;
let putThisDisplayFrame = false;
let drawWaiting = false;
let screenshots = 0;

// The program's screen: PIXELS in MEMORY.
export function setScreen(memory, pixels) {
  heap = memory;
  const bytes = kScreenWidth * kScreenHeight * 4;
  image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, bytes), kScreenWidth, kScreenHeight);
}

// A later picture waits for the next display frame, and the latest is the one put.
function put() {
  context.putImageData(image, 0, 0);
  putThisDisplayFrame = true;
  requestAnimationFrame(() => {
    putThisDisplayFrame = false;
    if (drawWaiting) {
      drawWaiting = false;
      put();
    }
  });
}
export function draw() {
  if (putThisDisplayFrame) drawWaiting = true;
  else put();
}

// SHA-256 of a frame's RGB rows (the program's own bytes, platform.h's
// FrameRgb) in lowercase hex: the browser's own where it has one (a secure
// context: file://, 127.0.0.1, https), by workers of the page's, so that the
// page's thread only copies the bytes; else the program's (RUN's module).
// Asynchronous either way: a promise.
const subtle = window.isSecureContext && window.crypto && window.crypto.subtle;
function hex(digest) {
  return Array.from(new Uint8Array(digest), (x) => x.toString(16).padStart(2, "0")).join("");
}
// Each worker takes a frame's bytes copied into a buffer of the page's, and
// gives the buffer back with the digest, for a later frame to be copied into.
// Where a worker cannot be had or cannot hash (it gives the bytes back
// without a digest), the page's thread hashes, that frame and those after.
const kHashWorkers = Math.max(1, Math.min(3, (navigator.hardwareConcurrency || 2) - 1));
let hashWorkers = null;
let workersFail = typeof Worker !== "function";
function startHashWorkers() {
  const source = "onmessage = async ({ data }) => { let digest = null; try { digest = await " +
                 "crypto.subtle.digest('SHA-256', data.bytes); } catch {} postMessage({ id: " +
                 "data.id, digest, bytes: data.bytes }, [data.bytes.buffer]); };";
  const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
  const pool = { workers: [], spare: [], waiting: new Map(), next: 0 };
  for (let i = 0; i < kHashWorkers; ++i) {
    const worker = new Worker(url);
    worker.onmessage = ({ data }) => {
      const done = pool.waiting.get(data.id);
      pool.waiting.delete(data.id);
      if (data.digest) {
        pool.spare.push(data.bytes);
        done(hex(data.digest));
      } else {
        workersFail = true;
        done(subtle.digest("SHA-256", data.bytes).then(hex));
      }
    };
    pool.workers.push(worker);
  }
  return pool;
}
function hashRgb(run, rgb) {
  if (subtle && !workersFail && !hashWorkers) {
    try {
      hashWorkers = startHashWorkers();
    } catch {
      workersFail = true;
    }
  }
  if (subtle && !workersFail) {
    const pool = hashWorkers;
    const bytes = pool.spare.pop() || new Uint8Array(rgb.length);
    bytes.set(rgb);
    const id = pool.next++;
    return new Promise((resolve) => {
      pool.waiting.set(id, resolve);
      pool.workers[id % pool.workers.length].postMessage({ id, bytes }, [bytes.buffer]);
    });
  }
  if (subtle) return subtle.digest("SHA-256", rgb).then(hex);
  const module = run.module;
  if (!run.hashBytes) run.hashBytes = module._malloc(65);
  module._RaywalkSha256Hex(rgb.byteOffset, rgb.length, run.hashBytes);
  return Promise.resolve(String.fromCharCode(...heap.subarray(run.hashBytes, run.hashBytes + 64)));
}
// Whether the canvas holds exactly PIXELS (RGBA words) or, given RGB, those
// RGB bytes: read back once, a 32-bit word a pixel.
function canvasHolds(pixels, rgb) {
  const words = new Uint32Array(context.getImageData(0, 0, kScreenWidth, kScreenHeight).data.buffer);
  for (let i = 0, j = 0; i < words.length; ++i, j += 3) {
    const want = rgb ? rgb[j] | rgb[j + 1] << 8 | rgb[j + 2] << 16 : pixels[i] & 0xffffff;
    if ((words[i] & 0xffffff) !== want) return false;
  }
  return true;
}
// Frame FRAMES - 1 hashed from its RGB bytes at RGBAT in the program's
// memory; with CHECK (the first of a run) the picture put on the canvas and
// read back, which must hold exactly those pixels: false when it does not.
export function hashFrame(run, rgbAt, check) {
  const rgb = heap.subarray(rgbAt, rgbAt + kScreenWidth * kScreenHeight * 3);
  let holds = true;
  if (check) {
    context.putImageData(image, 0, 0);
    holds = canvasHolds(null, rgb);
  }
  return { holds, hash: hashRgb(run, rgb) };
}

// The browser's turn for the program: a task of its own, after what waits.
const channel = new MessageChannel();
const waking = [];
channel.port1.onmessage = () => waking.shift()();
export function nextTask() {
  return new Promise((resolve) => {
    waking.push(resolve);
    channel.port2.postMessage(0);
  });
}
// Resolves once the page is shown again.
export function shown() {
  return new Promise((resolve) => {
    document.addEventListener("visibilitychange", function listener() {
      if (document.hidden) return;
      document.removeEventListener("visibilitychange", listener);
      resolve();
    });
  });
}

export function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else screen.requestFullscreen().catch(() => {});
}
// The canvas's own 320 x 200 pixels as raywalk-0001.png, 0002, ...
export function screenshot() {
  if (screenshots >= 9999) return;
  if (image) context.putImageData(image, 0, 0); // the latest picture, not one a display frame old
  if (image && !canvasHolds(new Uint32Array(image.data.buffer, image.data.byteOffset,
                                            kScreenWidth * kScreenHeight))) {
    console.error("raywalk: the canvas does not hold the program's pixels: the screenshot " +
                  "is the canvas's");
  }
  const name = "raywalk-" + String(++screenshots).padStart(4, "0") + ".png";
  canvas.toBlob((blob) => download(blob, name), "image/png");
}
