/**
 * @fileoverview page_externs.js: the names the page (web/page/) and the
 * program's module (the EM_JS calls of src/platform/web/web_machine.cpp,
 * web_gif.cpp and web_world.cpp, gif_encoder.js) share, for the
 * closure compiler, which would otherwise rename them inside the module alone.
 * @externs
 */

/** The settings and calls the page hands to the module (Module.raywalkPage). */
var RaywalkPage = {};
/** @type {boolean} */
RaywalkPage.hashes;
/** @type {boolean} */
RaywalkPage.stopWanted;
RaywalkPage.setMode = function(graphics) {};
RaywalkPage.setScreen = function(memory, pixels) {};
RaywalkPage.hashFrame = function(frames, rgb, check) {};
/** @return {!Promise<void>} */
RaywalkPage.yield = function(ms, draw, frames) {};
RaywalkPage.walkEnded = function(recording, status, verdict) {};
RaywalkPage.toggleFullscreen = function() {};
RaywalkPage.screenshot = function() {};
RaywalkPage.toggleMap = function() {};
RaywalkPage.gifDone = function(file, frames) {};
RaywalkPage.gifProgress = function(frames, total) {};
RaywalkPage.lightened = function() {};
/** @return {?string} */
RaywalkPage.keySettings = function(defaults, codes) {};
RaywalkPage.keysApplied = function(keys) {};
RaywalkPage.watchState = function(frame, last, paused, speed, going, live) {};
RaywalkPage.restartWalk = function(frame, paused, speed) {};
RaywalkPage.sound = function(memory, samples, pairs) {};
RaywalkPage.ownKey = function(command) {};
RaywalkPage.watchProgress = function(at, target) {};

/** The page's test settings (Module.raywalkTest). */
var RaywalkTest = {};
/** @type {?string} */
RaywalkTest.keys;
/** @type {?string} */
RaywalkTest.passes;
/** @type {?string} */
RaywalkTest.gif;
/** @type {?string} */
RaywalkTest.name;
/** @type {?string} */
RaywalkTest.watch;
/** @type {?string} */
RaywalkTest.frame;
/** @type {?string} */
RaywalkTest.paused;
/** @type {?string} */
RaywalkTest.speed;

/** The program's settings from the address (Module.raywalkSettings). */
var RaywalkSettings = {};
/** @type {?string} */
RaywalkSettings.fps;
/** @type {?string} */
RaywalkSettings.heap;
/** @type {?string} */
RaywalkSettings.workshop;

/** The world the page gives the module (Module.raywalkWorld): a name and a
 * .raywalk file's bytes, or a link's base64url text. */
var RaywalkWorld = {};
/** @type {string} */
RaywalkWorld.label;
/** @type {string|undefined} */
RaywalkWorld.link;
/** @type {!Uint8Array|undefined} */
RaywalkWorld.bytes;

/** The module's own, as the page finds them. */
var RaywalkModule = {};
RaywalkModule.raywalkPage;
RaywalkModule.raywalkTest;
RaywalkModule.raywalkSettings;

RaywalkModule.raywalkWorld;

/** The codecs of worlds of one file (web/src/codecs.mjs), set before the
 * module by their own script, and what they give back. */
var raywalkCodecs = {};
raywalkCodecs.listZip = function(bytes) {};
raywalkCodecs.readZip = function(bytes, index) {};
raywalkCodecs.decodePngSamples = function(bytes, maxPixels) {};
raywalkCodecs.encodeIndexedPng = function(width, height, palette, indices) {};
var RaywalkCodecResult = {};
/** @type {string} */
RaywalkCodecResult.name;
/** @type {number} */
RaywalkCodecResult.size;
/** @type {boolean} */
RaywalkCodecResult.encrypted;
/** @type {string} */
RaywalkCodecResult.result;
/** @type {number} */
RaywalkCodecResult.width;
/** @type {number} */
RaywalkCodecResult.height;
/** @type {string} */
RaywalkCodecResult.message;
/** @type {number} */
RaywalkCodecResult.colourType;
/** @type {number} */
RaywalkCodecResult.bitDepth;
/** @type {!Uint16Array} */
RaywalkCodecResult.samples;
/** @type {!Uint8Array} */
RaywalkCodecResult.palette;
/** @type {!Uint8Array} */
RaywalkCodecResult.paletteAlpha;
/** @type {?Array<number>} */
RaywalkCodecResult.key;

/** omggif's CommonJS export (in a try of its own: nothing in the page). */
var exports;
