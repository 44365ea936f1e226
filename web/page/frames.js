// frames.js: the picture and its hashes. The program's pixels (320 x 200 RGBA
// in its memory) as the canvas's image, put on the canvas at most once
// between two of the browser's display frames; each frame read back and
// hashed in test mode; the screenshot and fullscreen of the picture; the
// browser's turn for the program.
import { hashes } from "./address.js";
import { kScreenHeight, kScreenWidth } from "../contract.js";
import { download } from "./download.js";

export const canvas = document.getElementById("canvas");
export const context = canvas.getContext("2d", { willReadFrequently: hashes });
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

// SHA-256 of the canvas's RGB rows in lowercase hex: the browser's own where
// it has one (a secure context: file://, 127.0.0.1, https), else the
// program's (RUN's module; asynchronous either way: a promise).
const rgb = new Uint8Array(kScreenWidth * kScreenHeight * 3);
const subtle = window.isSecureContext && window.crypto && window.crypto.subtle;
function hex(digest) {
  return Array.from(new Uint8Array(digest), (x) => x.toString(16).padStart(2, "0")).join("");
}
// The picture onto the canvas, read back and hashed.
export function hashPicture(run) {
  context.putImageData(image, 0, 0);
  const pixels = context.getImageData(0, 0, kScreenWidth, kScreenHeight).data;
  for (let i = 0, j = 0; i < pixels.length; i += 4, j += 3) {
    rgb[j] = pixels[i];
    rgb[j + 1] = pixels[i + 1];
    rgb[j + 2] = pixels[i + 2];
  }
  if (subtle) return subtle.digest("SHA-256", rgb).then(hex);
  const module = run.module;
  if (!run.hashBytes) run.hashBytes = module._malloc(rgb.length + 65);
  heap.set(rgb, run.hashBytes);
  module._RaywalkSha256Hex(run.hashBytes, rgb.length, run.hashBytes + rgb.length);
  const digits = heap.subarray(run.hashBytes + rgb.length, run.hashBytes + rgb.length + 64);
  return Promise.resolve(String.fromCharCode(...digits));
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
  const name = "raywalk-" + String(++screenshots).padStart(4, "0") + ".png";
  canvas.toBlob((blob) => download(blob, name), "image/png");
}
