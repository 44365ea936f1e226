// web_machine.cpp: the machine in a web page (emscripten).
//
// Mode 13h is the page's 320 x 200 canvas. The DAC is kept as a table of 256
// RGBA words, rebuilt when it is loaded; a frame is expanded through it into
// `canvasPixels`, which the canvas reads in place (an ImageData over this
// module's memory, which never grows). Text mode gives the canvas's place to
// the page's console panel, which shows what the program prints. Keys come
// from the document (html5.h) through the one key table, so they send the
// same set-1 bytes as the window, at the same times (key_delivery.h).
// X is the page's own (its map panel) unless the key settings give it a command.
//
// The program's blocking loop gives the browser its turn (keys, painting) in
// PageYield (ASYNCIFY): paced, at every frame's retrace wait, for as long as
// the frame pace says; unpaced (RAYWALK_FPS=0, or test mode without ?fps=),
// once every kSliceMs of running, so that the browser's minimum timer delay
// does not set the frame rate. A frame is expanded only when it is to reach
// the canvas: at a yield (the latest frame shown), or at every frame when the
// page hashes frames. A hidden page does not give the turn back until it is
// shown again: the walk pauses where it is.
//
// The page (web/page/) owns everything the browser does: the canvas,
// fullscreen, downloads, the console panel, the frame hashes. This file calls
// it through the `raywalkPage` object that the page hands to the module.
//
// The workshop's module (web.h, WebWorkshop) draws views for the page: it hears
// no keys and never gives the browser its turn (the page calls it and it
// returns).
//
// A walk the page's program watches (web.h) is held after a frame shown
// (webHoldHook), the browser given its turn every few milliseconds, and is run
// unseen (webSilent) up to a frame asked for.
//
// Test mode (the page's ?keys=SCRIPT, web.h): the document's keys are not
// heard and the page's program types the script from the frame hook; nothing
// waits for the clock unless ?fps= is given, so the frames never depend on time.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/input/key_bindings.h"
#include "platform/input/key_delivery.h"
#include "platform/input/keys.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/web/web.h"
#include "platform/web/web_input.h"

// ---------------------------------------------------------------- the page

// clang-format off
EM_JS(void, PageSetMode, (int graphics), { Module.raywalkPage.setMode(graphics !== 0); });
// Whether the page hashes every frame shown (?keys= or ?hashes=1).
EM_JS(int, PageHashesFrames, (), { return Module.raywalkPage.hashes ? 1 : 0; });
// Where the canvas's pixels are (kScreenBytes RGBA words in this module's memory).
EM_JS(void, PageSetScreen, (const uint32_t* pixels),
      { Module.raywalkPage.setScreen(HEAPU8, pixels); });
// Frame number FRAMES - 1 hashed: its RGB bytes (kFrameRgbBytes at RGB); with
// CHECK, the canvas given the program's pixels at once and read back, to
// check that it holds the very pixels hashed.
EM_JS(void, PageHashFrame, (double frames, const uint8_t* rgb, int check),
      { Module.raywalkPage.hashFrame(frames, rgb, check !== 0); });
// The browser's turn: after MS milliseconds (0: at once, after what is waiting),
// and not while the page is hidden. DRAW: the pixels hold a frame for the canvas.
// An asynchronous import (ASYNCIFY_IMPORTS); the program goes on as a user
// callback, so that its return from main ends the run (onExit).
EM_JS(void, PageYield, (double ms, int draw, double frames), {
    return Asyncify.handleSleep((wakeUp) => {
        Module.raywalkPage.yield(ms, draw !== 0, frames).then(() => callUserCallback(wakeUp));
    });
});
EM_JS(void, PageToggleMap, (), { Module.raywalkPage.toggleMap(); });
// The walk's recording (a key script, as UTF-8) and the verdict on a walk played
// from a recording (STATUS -1: none), when the walk has ended.
EM_JS(int, PageStopWanted, (), { return Module.raywalkPage.stopWanted ? 1 : 0; });
EM_JS(void, PageWalkEnded, (const char* recording, int status, const char* verdict), {
    Module.raywalkPage.walkEnded(UTF8ToString(recording), status, UTF8ToString(verdict));
});
// A value of the page's settings (the module's object `from`: raywalkTest or
// raywalkSettings) as UTF-8 (malloc'd, *length bytes, a NUL a byte like any
// other), or 0.
EM_JS(char*, PageSetting, (const char* from, const char* name, int* length), {
    const settings = Module[UTF8ToString(from)];
    const value = settings ? settings[UTF8ToString(name)] : null;
    if (value === null || value === undefined) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const text = _malloc(size);
    stringToUTF8(value, text, size);
    HEAP32[length >> 2] = size - 1;
    return text;
});
// What the page shows of a walk watched (web.h: WebWatchState).
EM_JS(void, PageWatchState,
      (double frame, double last, int paused, const char* speed, int going, int live), {
    Module.raywalkPage.watchState(frame, last, paused !== 0, UTF8ToString(speed), going !== 0,
                                  live !== 0);
});
// How far the walk has got on its way to a frame (web.h: WebWatchProgress).
EM_JS(void, PageWatchProgress, (double at, double target), {
    Module.raywalkPage.watchProgress(at, target);
});
EM_JS(void, PageSetTitle, (const char* text), { document.title = UTF8ToString(text); });
// A frame's sound: PAIRS left and right 16-bit samples at SAMPLES (web.h: WebPlaySound).
EM_JS(void, PageSound, (const int16_t* samples, int pairs),
      { Module.raywalkPage.sound(HEAPU8, samples, pairs); });
// The key of sound (0) or where (1) pressed: the page's own.
EM_JS(void, PageOwnKey, (int command), { Module.raywalkPage.ownKey(command); });
// The page runs the walk again, unseen up to FRAME (web.h: WebRestartWalk).
EM_JS(void, PageRestartWalk, (double frame, int paused, int speed), {
    Module.raywalkPage.restartWalk(frame, paused !== 0, speed);
});
// clang-format on

bool webSilent = false;
bool (*webHoldHook)() = nullptr;

namespace {

bool testMode = false;  // the page has a key script: the document's keys are not heard
bool workshop = false;  // the workshop's module: no keys, no turns of the browser
bool paceGiven = false; // RAYWALK_FPS (?fps=) set: test mode keeps to the clock too
bool graphics = false;

// ---------------------------------------------------------------- display

// The DAC as the canvas stores a pixel: R, G, B, 255 in memory order.
uint32_t dacColours[256];
uint32_t canvasPixels[kScreenBytes];
bool framePending = false; // vgaFrame holds a picture canvasPixels has not got yet
bool drawPending = false;  // canvasPixels holds a picture the canvas has not got yet

void BuildDacColours() {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = &vgaDac[3 * i];
        dacColours[i] = static_cast<uint32_t>(DacTo8Bit(entry[0])) |
                        static_cast<uint32_t>(DacTo8Bit(entry[1])) << 8 |
                        static_cast<uint32_t>(DacTo8Bit(entry[2])) << 16 | 0xFF000000u;
    }
}

// vgaFrame through the DAC into canvasPixels.
void Expand() {
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        canvasPixels[i] = dacColours[vgaFrame[i]];
    }
    framePending = false;
    drawPending = true;
}

// ---------------------------------------------------------------- keys

// A key comes to the queue, and what the frame may take of it to the program.
void Press(const KeyEntry* entry, bool down) {
    KeyPress(entry, down);
    KeyDeliverQueued();
}

// Every held key released but Esc, as when the keys are let go: the page lost
// the focus and will not hear their releases. Esc's release would quit.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    KeyReleaseAll(true);
    WebInputReleaseAll();
    KeyDeliverQueued();
    return EM_FALSE;
}

// Hidden, the page hears no releases either (and the walk pauses at its next
// turn of the browser, PageYield).
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden) {
        KeyReleaseAll(true);
        WebInputReleaseAll();
        KeyDeliverQueued();
    }
    return EM_FALSE;
}

bool IsBrowserModifier(const char* code) {
    return std::strncmp(code, "Control", 7) == 0 || std::strncmp(code, "Meta", 4) == 0;
}

// X shows and hides the page's map panel, unless the key settings give it a
// command (with Alt or without, for screenshot and fullscreen): then it is a
// key like any other (the page's key help and rays.js say the same).
bool IsMapKey(const KeyEntry* entry) {
    return std::strcmp(entry->domCode, "KeyX") == 0 && KeySendsAs(entry) == entry &&
           KeyWindowCommand(entry, false) < 0 && KeyWindowCommand(entry, true) < 0;
}

// Returns true to keep the browser from acting on the key (scrolling, tabbing).
// Tab, F5, F11 and Ctrl or Meta combinations are the browser's: they send
// nothing (Ctrl and Meta themselves send their bytes and are left to the
// browser too). The keys of screenshot and fullscreen (F12 and Alt+Enter
// unless set otherwise) act in the page whatever else the key does.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    const KeyEntry* entry = FindDomKey(event->code);
    if (entry == nullptr) {
        return EM_FALSE;
    }
    // Sound and where are the page's alone, as the map key is: the program
    // never hears them, the key's release going where its press went.
    static bool ownHeld[256];
    const auto row = static_cast<size_t>(entry - kKeyTable);
    const int own = KeyOwnCommand(entry, event->altKey != 0);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && own >= 0 && !event->ctrlKey && !event->metaKey) {
        if (!event->repeat && !ownHeld[row]) {
            PageOwnKey(own - kCommandSound);
        }
        ownHeld[row] = true;
        return EM_TRUE;
    }
    if (type == EMSCRIPTEN_EVENT_KEYUP && ownHeld[row]) {
        ownHeld[row] = false;
        return EM_TRUE;
    }
    // The map key is the page's alone: the program never hears it.
    if (IsMapKey(entry)) {
        if (event->ctrlKey || event->metaKey) {
            return EM_FALSE;
        }
        if (type == EMSCRIPTEN_EVENT_KEYDOWN && !event->repeat && !event->altKey) {
            PageToggleMap();
        }
        return EM_TRUE;
    }
    if (type == EMSCRIPTEN_EVENT_KEYUP) {
        Press(entry, false);
        return EM_TRUE;
    }
    if (IsBrowserModifier(event->code)) {
        Press(entry, true);
        return EM_FALSE;
    }
    if (event->ctrlKey || event->metaKey || WebBrowserKey(event->code)) {
        return EM_FALSE;
    }
    if (!event->repeat) {
        if (const int command = KeyWindowCommand(entry, event->altKey != 0); command >= 0) {
            WebInputWindowCommand(command);
        }
    }
    Press(entry, true);
    return EM_TRUE;
}

void ListenToKeys() {
    const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    emscripten_set_keydown_callback(document, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(document, nullptr, EM_FALSE, OnKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

// ---------------------------------------------------------------- clock

// Unpaced, the program runs this long between two turns of the browser.
constexpr auto kSliceMs = std::chrono::milliseconds(8);
PaceClock::time_point sliceStart;

bool Unpaced() {
    return testMode ? !paceGiven : FramePaceRate() == 0;
}

// Gives the browser its turn, for `ms` (0: only lets it run its events);
// unpaced, only once the slice is up. The latest picture goes with it.
void Pause(double ms) {
    if (workshop) {
        return;
    }
    if (webSilent) {
        if (PaceClock::now() - sliceStart >= kSliceMs) {
            PageYield(0.0, 0, static_cast<double>(FramesShown()));
            sliceStart = PaceClock::now();
        }
        return;
    }
    if (Unpaced()) {
        if (PaceClock::now() - sliceStart < kSliceMs) {
            return;
        }
        ms = 0.0;
    }
    if (graphics && framePending) {
        Expand();
    }
    const bool draw = graphics && drawPending;
    drawPending = false;
    PageYield(ms, draw ? 1 : 0, static_cast<double>(FramesShown()));
    sliceStart = PaceClock::now();
}

// While the page's program holds the frame shown (webHoldHook): the browser's
// turn every kHoldMs, the frame on the canvas.
constexpr double kHoldMs = 15.0;

bool holding = false; // in Hold's wait

void Hold() {
    while (webHoldHook != nullptr && webHoldHook()) {
        if (graphics && framePending) {
            Expand();
        }
        const bool draw = graphics && drawPending;
        drawPending = false;
        holding = true;
        PageYield(kHoldMs, draw ? 1 : 0, static_cast<double>(FramesShown()));
        holding = false;
        sliceStart = PaceClock::now();
    }
}

} // namespace

// ---------------------------------------------------------------- interface

bool WebHeldFrame(uint64_t* frame) {
    if (!holding || FramesShown() == 0) {
        return false;
    }
    *frame = FramesShown() - 1;
    return true;
}

void PlatformInit(uint32_t heapCapacity) {
    PlatformCommonInit(heapCapacity);
    graphics = false;
    framePending = false;
    drawPending = false;
    BuildDacColours();
    sliceStart = PaceClock::now();
    paceGiven = WebFps() != nullptr;
    testMode = WebKeyScript() != nullptr;
    workshop = WebWorkshop();
    PageSetScreen(canvasPixels);
    WebInputReset();
    if (!testMode && !workshop) {
        ListenToKeys();
    }
}

namespace {
std::optional<std::string> Setting(const char* from, const char* name) {
    int length = 0;
    char* text = PageSetting(from, name, &length);
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string value(text, static_cast<size_t>(length));
    std::free(text);
    return value;
}
} // namespace

void WebKeepPace() {
    paceGiven = true;
}

std::optional<std::string> WebTestSetting(const char* name) {
    return Setting("raywalkTest", name);
}

void WebWatchState(uint64_t frame, uint64_t last, bool paused, const std::string& speed, bool going,
                   bool live) {
    if (graphics && framePending) {
        Expand(); // the frame the page is told of is the canvas's picture (a screenshot's)
    }
    PageWatchState(static_cast<double>(frame), static_cast<double>(last), paused ? 1 : 0,
                   speed.c_str(), going ? 1 : 0, live ? 1 : 0);
}

void WebPlaySound(const int16_t* samples, uint32_t pairs) {
    if (!webSilent) {
        PageSound(samples, static_cast<int>(pairs));
    }
}

void WebWatchProgress(uint64_t at, uint64_t target) {
    PageWatchProgress(static_cast<double>(at), static_cast<double>(target));
}

void WebSetTitle(const std::string& text) {
    PageSetTitle((text.empty() ? std::string("raywalk") : "raywalk: " + text).c_str());
}

void WebRestartWalk(uint64_t frame, bool paused, int speed) {
    PageRestartWalk(static_cast<double>(frame), paused ? 1 : 0, speed);
}

void WebTakeOver() {
    if (testMode) {
        testMode = false;
        ListenToKeys();
    }
}

bool WebPersonHeard() {
    return !testMode;
}

const std::string* WebKeyScript() {
    static const std::optional<std::string> text = Setting("raywalkTest", "keys");
    return text ? &*text : nullptr;
}

const std::string* WebPasses() {
    static const std::optional<std::string> text = Setting("raywalkTest", "passes");
    return text ? &*text : nullptr;
}

const std::string* WebFps() {
    static const std::optional<std::string> text = Setting("raywalkSettings", "fps");
    return text ? &*text : nullptr;
}

const std::string* WebHeap() {
    static const std::optional<std::string> text = Setting("raywalkSettings", "heap");
    return text ? &*text : nullptr;
}

bool WebWorkshop() {
    static const bool set = Setting("raywalkSettings", "workshop").has_value();
    return set;
}

const std::string& WebKeyScriptName() {
    static const std::string name = Setting("raywalkTest", "name").value_or("?keys=");
    return name;
}

bool WebHashesFrames() {
    return PageHashesFrames() != 0;
}

// The frame just shown hashed from its own RGB bytes; the first of a run also
// onto the canvas at once, for the page to check the canvas by it.
void WebHashFrame() {
    static uint8_t rgb[kFrameRgbBytes];
    static bool checked = false;
    FrameRgb(rgb);
    const bool check = !checked && graphics;
    if (check) {
        Expand();
        drawPending = false;
        checked = true;
    }
    PageHashFrame(static_cast<double>(FramesShown()), rgb, check ? 1 : 0);
}

bool WebStopWanted() {
    return PageStopWanted() != 0;
}

void WebWalkEnded(const std::string& recording, int status, const std::string& verdict) {
    PageWalkEnded(recording.c_str(), status, verdict.c_str());
}

void Sys_Delay(uint32_t ms) {
    if (graphics) {
        framePending =
            true; // what the program put in VideoMemory (the title picture) stays in view
    }
    Pause(ms);
}

void Vid_SetMode13h() {
    std::memset(vgaFrame, 0, sizeof vgaFrame);
    graphics = true;
    framePending = true;
    PageSetMode(1);
}

void Vid_SetTextMode() {
    graphics = false;
    FramePaceRestart();
    PageSetMode(0);
}

// A frame shown with the old colours keeps them: it is expanded before they change.
void Vid_SetDac(const uint8_t* palette) {
    if (graphics && framePending) {
        Expand();
    }
    std::memcpy(vgaDac, palette, sizeof vgaDac);
    BuildDacColours();
}

// The frame pace's wait (FramePaceWait), as in the window.
void Vid_WaitRetrace() {
    KeyStartFrame();
    KeyDeliverQueued();
    Pause(std::chrono::duration<double, std::milli>(FramePaceWait(PaceClock::now())).count());
}

// The frame reaches the canvas at the next turn of the browser (or at once
// when the frame hook hashes it).
// A frame the page's program holds (a paused walk) stays on the canvas until
// it lets it go.
void Vid_Present() {
    framePending = true;
    FrameShown();
    Hold();
}

void Sys_PassDone(uint8_t) {}
