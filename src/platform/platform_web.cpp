// platform_web.cpp: the machine in a web page (emscripten).
//
// Mode 13h is the page's 320 x 200 canvas, drawn through the DAC with
// putImageData; text mode gives the canvas's place to the page's console
// panel, which shows what the program prints. Keys come from the document
// (html5.h) through the one key table, so they send the same set-1 bytes as
// the window, at the same times (key_delivery.h). The program's blocking loop
// sleeps with emscripten_sleep (ASYNCIFY): the browser delivers keys and
// paints while it sleeps.
//
// The page (web/shell.html) owns everything the browser does: the canvas,
// fullscreen, downloads, the console panel, the frame hashes. This file calls
// it through the `raywalkPage` object that the page hands to the module.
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

#include "platform/frame_pace.h"
#include "platform/key_delivery.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/web.h"

// ---------------------------------------------------------------- the page

// clang-format off
EM_JS(void, PageSetMode, (int graphics), { Module.raywalkPage.setMode(graphics !== 0); });
EM_JS(void, PageShow, (const uint8_t* rgba, int size),
      { Module.raywalkPage.show(HEAPU8.subarray(rgba, rgba + size)); });
EM_JS(void, PageHashFrame, (), { Module.raywalkPage.hashFrame(); });
EM_JS(void, PageToggleFullscreen, (), { Module.raywalkPage.toggleFullscreen(); });
EM_JS(void, PageScreenshot, (), { Module.raywalkPage.screenshot(); });
EM_JS(void, PageRecord, (double pass, int byte), { Module.raywalkPage.record(pass, byte); });
// One of the page's test settings as UTF-8 (malloc'd, *length bytes), or 0.
EM_JS(char*, PageTestSetting, (const char* name, int* length), {
    const value = Module.raywalkTest ? Module.raywalkTest[UTF8ToString(name)] : null;
    if (value === null || value === undefined) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const text = _malloc(size);
    stringToUTF8(value, text, size);
    HEAP32[length >> 2] = size - 1;
    return text;
});
// clang-format on

namespace {

bool testMode = false;  // the page has a key script: the document's keys are not heard
bool paceGiven = false; // RAYWALK_FPS (?fps=) set: test mode keeps to the clock too
bool graphics = false;
uint8_t rgba[kScreenBytes * 4];

// ---------------------------------------------------------------- display

// vgaFrame through the DAC into RGBA, then onto the canvas.
void ShowFrame() {
    uint8_t colours[256][3];
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            colours[i][c] = DacTo8Bit(vgaDac[3 * i + c]);
        }
    }
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        const uint8_t* colour = colours[vgaFrame[i]];
        rgba[4 * i] = colour[0];
        rgba[4 * i + 1] = colour[1];
        rgba[4 * i + 2] = colour[2];
        rgba[4 * i + 3] = 255;
    }
    PageShow(rgba, static_cast<int>(sizeof rgba));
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
    KeyDeliverQueued();
    return EM_FALSE;
}

bool IsBrowserModifier(const char* code) {
    return std::strncmp(code, "Control", 7) == 0 || std::strncmp(code, "Meta", 4) == 0;
}

// Returns true to keep the browser from acting on the key (scrolling, tabbing).
// F5, F11 and Ctrl or Meta combinations are the browser's: they send nothing
// (Ctrl and Meta themselves send their bytes and are left to the browser too).
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    const KeyEntry* entry = FindDomKey(event->code);
    if (entry == nullptr) {
        return EM_FALSE;
    }
    if (type == EMSCRIPTEN_EVENT_KEYUP) {
        Press(entry, false);
        return EM_TRUE;
    }
    if (IsBrowserModifier(event->code)) {
        Press(entry, true);
        return EM_FALSE;
    }
    if (event->ctrlKey || event->metaKey || std::strcmp(event->code, "F5") == 0 ||
        std::strcmp(event->code, "F11") == 0) {
        return EM_FALSE;
    }
    if (!event->repeat) {
        if (std::strcmp(event->code, "Enter") == 0 && event->altKey) {
            PageToggleFullscreen();
        } else if (std::strcmp(event->code, "F12") == 0) {
            PageScreenshot();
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
}

// ---------------------------------------------------------------- clock

bool Unpaced() {
    return testMode && !paceGiven;
}

// Sleeps `ms` (0: only lets the browser run its events), unless nothing may wait.
void Sleep(double ms) {
    if (!Unpaced()) {
        emscripten_sleep(ms > 0.0 ? static_cast<unsigned>(ms + 0.5) : 0u);
    }
}

} // namespace

// ---------------------------------------------------------------- interface

void PlatformInit(uint32_t heapCapacity) {
    PlatformCommonInit(heapCapacity);
    graphics = false;
    paceGiven = std::getenv("RAYWALK_FPS") != nullptr;
    testMode = WebKeyScript() != nullptr;
    if (!testMode) {
        ListenToKeys();
    }
}

namespace {
std::optional<std::string> TestSetting(const char* name) {
    int length = 0;
    char* text = PageTestSetting(name, &length);
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string value(text, static_cast<size_t>(length));
    std::free(text);
    return value;
}
} // namespace

const std::string* WebKeyScript() {
    static const std::optional<std::string> text = TestSetting("keys");
    return text ? &*text : nullptr;
}

const std::string* WebPasses() {
    static const std::optional<std::string> text = TestSetting("passes");
    return text ? &*text : nullptr;
}

void WebHashFrame() {
    PageHashFrame();
}

void WebRecordByte(uint64_t pass, uint8_t byte) {
    PageRecord(static_cast<double>(pass), byte);
}

void Sys_Delay(uint32_t ms) {
    if (graphics) {
        ShowFrame(); // what the program put in VideoMemory (the title picture) stays in view
    }
    Sleep(ms);
}

void Vid_SetMode13h() {
    std::memset(vgaFrame, 0, sizeof vgaFrame);
    graphics = true;
    PageSetMode(1);
    ShowFrame();
}

void Vid_SetTextMode() {
    graphics = false;
    FramePaceRestart();
    PageSetMode(0);
}

void Vid_SetDac(const uint8_t* palette) {
    std::memcpy(vgaDac, palette, sizeof vgaDac);
}

// The frame pace's wait (frame_pace.h), as in the window. Every frame lets
// the browser run (keys, painting) at least once.
void Vid_WaitRetrace() {
    KeyStartFrame();
    KeyDeliverQueued();
    Sleep(std::chrono::duration<double, std::milli>(FramePaceWait(PaceClock::now())).count());
}

void Vid_Present() {
    ShowFrame();
    FrameShown();
}

void Sys_PassDone(uint8_t) {}
