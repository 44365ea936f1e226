// web.h: what the browser backend (web_machine.cpp) offers the page's
// program (tools/page.cpp) beyond the platform: its test settings and its
// record of the walk.
//
// The page's test mode is its address's ?keys=SCRIPT (with &passes=N): the
// document's keys are then ignored, and whoever drives the machine types the
// script from the frame hook; nothing waits for the clock unless ?fps= is given.
#pragma once

#include <emscripten/em_macros.h>

#include <cstdint>
#include <optional>
#include <string>

// Every function of the program the page calls is marked EMSCRIPTEN_KEEPALIVE
// where it is defined (extern "C", named Raywalk...): the module exports it as
// _Raywalk..., and web/contract.js lists it for the page.

// The text of ?keys= (every byte of it, a NUL too) and of ?passes=, or nullptr
// where the address has none. Valid until the program ends.
const std::string* WebKeyScript();
const std::string* WebPasses();
// What the script is called in messages: "?keys=", or where a recording
// played came from ("#walk=", a file's name).
const std::string& WebKeyScriptName();
// The program's settings from the address, in the same way: ?fps= for
// RAYWALK_FPS and ?heap= for RAYWALK_HEAP, each value's UTF-8 bytes exactly.
const std::string* WebFps();
const std::string* WebHeap();
// The page's workshop (web/workshop/): true in the module that draws the
// workshop's views, which runs no program (web.h's callers are the exports of
// tools/page.cpp).
bool WebWorkshop();
// Whether the page hashes every frame (?keys= unless ?hashes=0, or ?hashes=1).
bool WebHashesFrames();
// The page's record of the walk, for the page's program to call from the
// platform's frame hook (platform.h): the frame just shown put on the canvas at
// once, read back and hashed (the page's list of frame hashes).
void WebHashFrame();
// Esc was pressed while the page plays a recording (not in test mode): the
// page's program ends the walk.
bool WebStopWanted();
// The walk has ended: its RECORDING (a key script) for the page to offer, and
// for a walk played from a recording the verdict on it (verdict.h: STATUS 0,
// 1 or 2 and its TEXT; -1 and "" for a walk of the page's own keys).
void WebWalkEnded(const std::string& recording, int status, const std::string& verdict);

// ---------------------------------------------------------------- the page's GIF
// The page's GIF encoder (web_gif.cpp, web/gif_encoder.js) under the GIF writer
// of tools/common: the page runs a walk again, unseen and unpaced, to save it
// as a GIF ("Save as GIF"); the finished file goes to the page.

// 0 when this run of the program is not the page's run for a GIF; else the
// GIF's scale the page asks for (its raywalkTest.gif: "1" to "8", 320 x 200 at
// 1, 320 N x 240 N at N, as raywalk-replay --gif-scale N), -1 for another
// text (which the GIF writer refuses).
int WebGifScale();
// The GIF's screen, `width` x `height`, with `rgb` its colour table (256
// entries, R, G, B each).
void WebGifOpen(int width, int height, const uint8_t* rgb);
// One frame: `width` x `height` palette indices at (left, top), shown for
// `delay` hundredths of a second; `localRgb` its own colour table, or null.
void WebGifFrame(int left, int top, int width, int height, int delay, const uint8_t* pixels,
                 const uint8_t* localRgb);
// The GIF is complete.
void WebGifClose();
// How far the run for a GIF has got: `frames` of it written, of the `total`
// its key script gives (its end pass and the first frame). After each frame;
// the page shows it and may drop the run (its "Cancel").
void WebGifProgress(uint64_t frames, uint64_t total);

// A byte the program's handler got from the person's keys, buttons or
// controllers: the page learns when the view is first lightened (keypad +).
void WebKeyByteSeen(uint8_t byte);

// ---------------------------------------------------------------- watching a played walk
// The page's program pauses, steps and jumps through a walk it plays (the
// page's controls, tools/page.cpp): forward by running the frames between
// unseen, back by the page running the walk again from its start, unseen up
// to the frame asked for.

// Test mode keeps to the frame pace as a walk of the document's keys does (a
// watched walk, at its recording's rate), where it runs unpaced unless ?fps=
// is given. Called after PlatformInit.
void WebKeepPace();
// A value the page gave the run of a played walk (its module's raywalkTest):
// "frame" (unseen up to it), "paused" ("1": paused there) and "speed" (-2 to 3,
// a power of 2). Every byte of it; nullopt where the page gave none.
std::optional<std::string> WebTestSetting(const char* name);
// While true nothing reaches the canvas and nothing waits: frames are neither
// drawn nor hashed, and neither the frame pace nor the delays (the title
// picture's) wait; the browser still gets its turn now and then. The page's
// program sets it; PlatformInit leaves it alone.
extern bool webSilent;
// Called after every frame shown (after the frame hook) while set: true keeps
// the program waiting for the page, the frame on the canvas and the browser's
// turn taken, then asks again. A paused walk waits in it.
extern bool (*webHoldHook)();
// While the program waits in webHoldHook, true with the number of the frame
// it holds (the frame shown last, on the canvas): the program's state is
// still that frame's (the next pass has not begun). False otherwise.
bool WebHeldFrame(uint64_t* frame);
// What the page shows of the walk being watched: the frame on the canvas, the
// last one, whether paused, the speed ("x1/4" to "x8"), GOING: on its way to
// another frame; LIVE: taken over.
void WebWatchState(uint64_t frame, uint64_t last, bool paused, const std::string& speed, bool going,
                   bool live);
// On the way to frame TARGET, unseen: how far the walk has got (AT), about
// ten times a second, while the watch bar offers to stop.
void WebWatchProgress(uint64_t at, uint64_t target);
// ---------------------------------------------------------------- the walk by ear
// PAIRS left and right 16-bit samples of the walk's sound (tools/common/sound.h)
// at SAMPLES, this frame's, for the page to play after the last (web/page/
// sound.js); nothing while webSilent. Called by the page's program from the
// sound's frame hook.
void WebPlaySound(const int16_t* samples, uint32_t pairs);

// The document's title, as the window's (WindowSetTitle): "raywalk: TEXT", or
// "raywalk" for "".
void WebSetTitle(const std::string& text);
// The page runs the walk again from its start, unseen up to FRAME, paused
// there or not, at SPEED; this run never goes on (it waits in webHoldHook).
void WebRestartWalk(uint64_t frame, bool paused, int speed);
// The person takes over the played walk: from now on the document's keys, the
// buttons on the screen and the controllers reach the program.
void WebTakeOver();
// Whether the person's keys, buttons and controllers reach the program: not
// in test mode (a played walk) until it is taken over.
bool WebPersonHeard();
