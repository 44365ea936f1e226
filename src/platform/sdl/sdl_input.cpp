// sdl_input.cpp: the SDL2 backend's event pump, and the waits that run it.
//
// The retrace wait paces the frames (frame_pace.h) and takes the window's
// events; the delay sleeps in slices and takes them too. The pump dispatches
// each event: a key through the one key table to the key queue
// (key_delivery.h decides when its bytes reach the program), a controller's
// as sdl_pads.cpp says it means, the window's own (close, focus, exposure)
// to the window. A close (the button, Ctrl+C, SIGTERM, SIGHUP) is Esc pressed
// and released. Owns the key table's SDL lookup, the close waiting for the
// program's handler, playback, the end title's wait before text mode closes
// the window, and the machine's power-on in the window.
#include <algorithm>
#include <array>
#include <csignal>
#include <thread>

#include "platform/input/key_bindings.h"
#include "platform/input/key_delivery.h"
#include "platform/input/keytable.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/window.h"

bool windowPlayback = false;
void (*windowOwnKeyHook)(int command) = nullptr;
std::string (*windowEndTitle)() = nullptr;
void (*windowPlaybackKeyHook)(const KeyEntry* key) = nullptr;

namespace {

constexpr auto kSlice = std::chrono::milliseconds(10);
constexpr auto kSilentPump = std::chrono::milliseconds(50);

// A close request waits for the program's keyboard handler.
bool closePending = false;

// A closed terminal (SIGHUP) quits like the close button, as SIGINT and
// SIGTERM do through SDL.
volatile sig_atomic_t hangUp = 0;

void OnHangUp(int) {
    hangUp = 1;
}

void CatchHangUp() {
    struct sigaction action {};
    if (sigaction(SIGHUP, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) {
        return; // ignored on purpose (nohup), or someone else's
    }
    action = {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

// The close button (or a quit signal) is Esc pressed and released. Before the
// program's handler is installed it is kept until it can be delivered.
void RequestClose() {
    closePending = true;
}

// The keys of fullscreen and screenshot (Alt+Enter and F12 unless set
// otherwise) act in the window whatever else the key does.
void OnKey(const SDL_KeyboardEvent& event) {
    const bool pressed = event.type == SDL_KEYDOWN;
    const SDL_Scancode key = event.keysym.scancode;
    if (key < 0 || key >= SDL_NUM_SCANCODES) {
        return;
    }
    const KeyEntry* entry = SdlFindKey(key);
    // Sound and where: the window's own, in playback too; the key's release
    // goes where its press went.
    static bool ownHeld[SDL_NUM_SCANCODES];
    const int own = KeyOwnCommand(entry, (event.keysym.mod & KMOD_ALT) != 0);
    if (pressed && (own >= 0 || ownHeld[key])) {
        if (!ownHeld[key] && windowOwnKeyHook != nullptr) {
            windowOwnKeyHook(own);
        }
        ownHeld[key] = true;
        return;
    }
    if (!pressed && ownHeld[key]) {
        ownHeld[key] = false;
        return;
    }
    if (pressed && event.repeat == 0) {
        const int command = KeyWindowCommand(entry, (event.keysym.mod & KMOD_ALT) != 0);
        const KeyEntry* sends = KeySendsAs(entry);
        if (command == kCommandFullscreen) {
            SdlToggleFullscreen();
        } else if (command == kCommandScreenshot) {
            if (windowPlayback && windowPlaybackKeyHook != nullptr) {
                windowPlaybackKeyHook(entry); // it takes the shot, once a frame asked for is shown
            } else {
                SdlRequestScreenshot();
            }
        } else if (windowPlayback && sends != nullptr && sends->code == 0x01) {
            RequestClose(); // the key that quits
        }
    }
    if (pressed && windowPlayback && windowPlaybackKeyHook != nullptr && entry != nullptr &&
        KeyWindowCommand(entry, (event.keysym.mod & KMOD_ALT) != 0) < 0) {
        const KeyEntry* sends = KeySendsAs(entry);
        if (sends == nullptr || sends->code != 0x01) {
            windowPlaybackKeyHook(entry);
        }
    }
    if (!windowPlayback) {
        KeyPress(entry, pressed);
    }
}

// A controller's event, done as sdl_pads.cpp says it means.
void OnPad(const SDL_Event& event) {
    SdlPadMeaning meanings[kPadMeaningsMax];
    const int count = SdlPadEvent(event, meanings);
    for (int i = 0; i < count; ++i) {
        const SdlPadMeaning& meaning = meanings[i];
        switch (meaning.act) {
        case kPadScreenshot:
            SdlRequestScreenshot();
            break;
        case kPadFullscreen:
            SdlToggleFullscreen();
            break;
        case kPadClose:
            RequestClose();
            break;
        case kPadNoAct:
            break;
        }
        if (meaning.key != nullptr) {
            KeySetHeld(meaning.held, meaning.key, meaning.down);
        }
    }
}

// Away from the window nothing is held any more, except Esc: its release
// would quit, and switching windows with Esc held must not end the program.
void OnFocusLost() {
    KeyReleaseAll(true);
    SdlPadsLetGo(true);
}

bool IsFocusLost(const SDL_Event& event) {
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
}

void PumpEvents() {
    if (sdlWindow == nullptr) {
        return;
    }
    bool redraw = false;
    // Taken in batches: SDL releases the held keys just before it reports
    // the loss of focus, and Esc's release must be told from a real one.
    static SDL_Event events[256];
    int count = 0;
    do {
        SDL_PumpEvents();
        count = SDL_PeepEvents(events, 256, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        int lastFocusLost = -1;
        for (int i = 0; i < count; ++i) {
            if (IsFocusLost(events[i])) {
                lastFocusLost = i;
            }
        }
        for (int i = 0; i < count; ++i) {
            const SDL_Event& event = events[i];
            switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (event.type == SDL_KEYUP && i < lastFocusLost &&
                    event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
                    break; // released by SDL for the focus change, not by the user
                }
                OnKey(event.key);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                OnPad(event);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                SdlPadAdd(event.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                SdlPadRemove(event.cdevice.which);
                break;
            case SDL_QUIT:
                RequestClose();
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    RequestClose();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    OnFocusLost();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    redraw = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    redraw = true;
                    break;
                default:
                    break;
                }
                break;
            default:
                break;
            }
        }
    } while (count == 256);
    if (hangUp != 0) {
        hangUp = 0;
        RequestClose();
    }
    if (closePending && KeyboardInstalled()) {
        closePending = false;
        KeySendClose();
    }
    KeyDeliverQueued();
    SdlTitleNoticeExpire();
    if (redraw && sdlWindow != nullptr) {
        SdlRedraw();
    }
}

// Sleeps until `until`, taking the window's events at least every slice.
void SleepUntil(SdlClock::time_point until) {
    for (;;) {
        PumpEvents();
        const SdlClock::time_point now = SdlClock::now();
        if (now >= until) {
            return;
        }
        std::this_thread::sleep_until(until - now > kSlice ? now + kSlice : until);
    }
}

} // namespace

void SdlWaitForAnyInput(uint32_t ms) {
    const SdlClock::time_point until = SdlClock::now() + std::chrono::milliseconds(ms);
    for (SdlClock::time_point now = SdlClock::now(); now < until && hangUp == 0;
         now = SdlClock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event,
                                 static_cast<int>(std::min<int64_t>(left.count(), 10)) + 1) == 0) {
            continue;
        }
        if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
            event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            return;
        }
        if (event.type == SDL_WINDOWEVENT && sdlWindow != nullptr) {
            SdlRedraw();
        }
    }
}

// The key table's row of each SDL scancode: RAYWALK_KEYS lists the keys in the
// order of kKeyTable, so the n-th scancode listed is row n.
const KeyEntry* SdlFindKey(SDL_Scancode key) {
    static const auto lookup = [] {
        std::array<const KeyEntry*, SDL_NUM_SCANCODES> table{};
        size_t row = 0;
#define RAYWALK_SDL_ROW(sdl, name, dom, code, kind) table[SDL_SCANCODE_##sdl] = &kKeyTable[row++];
        RAYWALK_KEYS(RAYWALK_SDL_ROW)
#undef RAYWALK_SDL_ROW
        return table;
    }();
    return key >= 0 && key < SDL_NUM_SCANCODES ? lookup[key] : nullptr;
}

// ---------------------------------------------------------------- interface

void PlatformInit(uint32_t heapCapacity) {
    PlatformCommonInit(heapCapacity);
    closePending = false;
    windowPlayback = false;
    windowEndTitle = nullptr;
    windowPlaybackKeyHook = nullptr;
    SdlScreenshotReset();
    SdlTitleReset();
    hangUp = 0;
    CatchHangUp();
    SdlPadsReset();
}

void Sys_Delay(uint32_t ms) {
    if (windowSilent) {
        return;
    }
    const SdlClock::time_point until = SdlClock::now() + std::chrono::milliseconds(ms);
    if (sdlWindow == nullptr) {
        std::this_thread::sleep_until(until);
        return;
    }
    SdlShowFrame(); // what the program put in VideoMemory (the title picture) stays in view
    SleepUntil(until);
}

// The frame pace's wait (frame_pace.h), taking the window's events. A silent
// run takes them too, every kSilentPump: its close, a quit signal and the
// quit key end it, and what else is pressed waits for the frame asked for
// (the program's key hook keeps it).
void Vid_WaitRetrace() {
    KeyStartFrame();
    if (windowSilent) {
        static SdlClock::time_point nextPump{};
        if (const SdlClock::time_point now = SdlClock::now(); now >= nextPump) {
            nextPump = now + kSilentPump;
            PumpEvents();
        }
        return;
    }
    if (sdlWindow != nullptr) {
        const SdlClock::time_point now = SdlClock::now();
        const std::chrono::nanoseconds wait = FramePaceWait(now);
        if (wait.count() > 0) {
            SleepUntil(now + wait);
        }
    }
    PumpEvents();
}

void Sys_PassDone(uint8_t) {}

// The window's end title (window.h) over the last frame before it closes.
void Vid_SetTextMode() {
    if (windowSilent) {
        return;
    }
    if (sdlWindow != nullptr && windowEndTitle != nullptr) {
        if (const std::string title = windowEndTitle(); !title.empty()) {
            SdlShowEndTitle(title);
            SdlWaitForAnyInput(kEndTitleHoldMs);
        }
    }
    if (sdlWindow != nullptr) {
        SdlCloseWindow();
    }
}

void WindowScreenshot() {
    SdlRequestScreenshot();
}

bool WindowIdle(uint32_t ms) {
    const auto closing = [] { return closePending || hangUp != 0 || KeyQuitThisFrame(); };
    if (closing()) {
        return false;
    }
    SleepUntil(SdlClock::now() + std::chrono::milliseconds(ms));
    return !closing();
}
