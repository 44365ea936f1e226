// platform_sdl.cpp: the machine in an SDL2 window.
//
// Mode 13h is a window that shows vgaFrame through vgaDac, 4:3 letterboxed
// with nearest-neighbour scaling; text mode closes it, so every message is read
// in the terminal. Key events and game controllers become set-1 bytes for the
// keyboard vector. The retrace wait paces the frames against the clock and
// takes the window's events; the delay sleeps in slices and takes them too.
// When each key's bytes reach the program is key_delivery.h's rule.
#include <SDL.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/frame_pace.h"
#include "platform/key_bindings.h"
#include "platform/key_delivery.h"
#include "platform/keys.h"
#include "platform/keytable.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMinWidth = 320;
constexpr int kMinHeight = 240;
constexpr auto kSlice = std::chrono::milliseconds(10);
constexpr auto kTitleNotice = std::chrono::seconds(4);

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
uint32_t pixels[kScreenBytes];
bool fullscreen = false;

// A close request waits for the program's keyboard handler.
bool closePending = false;

int nextScreenshot = 1;
bool titleNotice = false; // the title shows noticeTitle until titleUntil
std::string noticeTitle;
Clock::time_point titleUntil;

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

// TEXT in the window's title for a few seconds (from when the window opens,
// if it is not open yet).
void TitleNotice(const std::string& text) {
    noticeTitle = "raywalk: " + text;
    titleNotice = true;
    titleUntil = Clock::now() + kTitleNotice;
    if (window != nullptr) {
        SDL_SetWindowTitle(window, noticeTitle.c_str());
    }
}

// ---------------------------------------------------------------- keys

// The key table's row of each SDL scancode: RAYWALK_KEYS lists the keys in the
// order of kKeyTable, so the n-th scancode listed is row n.
const KeyEntry* FindKey(SDL_Scancode key) {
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

// ---------------------------------------------------------------- display

// The largest 4:3 rectangle centred in the output: 320 x 200 stretched to it
// gives pixels 1.2 times as tall as wide. With whole-number scaling, each
// frame pixel is a block of 5k x 6k output pixels for the largest k that fits
// (1600 x 1200 at k = 1), and the plain stretch only where not even k = 1 fits.
void Redraw() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
        SDL_GetWindowSize(window, &width, &height);
    }
    SDL_Rect target;
    const int k = std::min(width / (kScreenWidth * kScaledBlockWidth),
                           height / (kScreenHeight * kScaledBlockHeight));
    if (windowSettings.integerScale && k >= 1) {
        target.w = kScreenWidth * kScaledBlockWidth * k;
        target.h = kScreenHeight * kScaledBlockHeight * k;
    } else if (width * 3 > height * 4) {
        target.h = height;
        target.w = height * 4 / 3;
    } else {
        target.w = width;
        target.h = width * 3 / 4;
    }
    target.x = (width - target.w) / 2;
    target.y = (height - target.h) / 2;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}

// vgaFrame through the DAC into the texture, then on screen.
void ShowFrame() {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t rgb = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            rgb |= static_cast<uint32_t>(DacTo8Bit(vgaDac[3 * i + c])) << (16 - 8 * c);
        }
        colours[i] = rgb;
    }
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        pixels[i] = colours[vgaFrame[i]];
    }
    SDL_UpdateTexture(texture, nullptr, pixels, kScreenWidth * static_cast<int>(sizeof pixels[0]));
    Redraw();
}

void ClosePads();
void NoteWindowPlace();

void CloseWindow() {
    NoteWindowPlace();
    ClosePads();
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    fullscreen = false;
    FramePaceRestart();
}

[[noreturn]] void CannotOpenWindow() {
    std::fprintf(stderr, "raywalk: cannot open a window: %s\n", SDL_GetError());
    CloseWindow();
    Sys_Exit(1);
}

// With no display SDL falls back to a driver that shows nothing (offscreen),
// and the program would run unseen for ever: such a driver is taken only when
// SDL_VIDEODRIVER names it.
bool DriverShowsAWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return true;
    }
    if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) {
        return true;
    }
    const char* named = std::getenv("SDL_VIDEODRIVER");
    for (std::string rest = named != nullptr ? named : ""; !rest.empty();) {
        const size_t comma = rest.find(',');
        if (SDL_strcasecmp(rest.substr(0, comma).c_str(), driver) == 0) {
            return true;
        }
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    SDL_SetError("no display (SDL has only its '%s' video driver, which shows nothing; set "
                 "DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=%s to run unseen)",
                 driver, driver);
    return false;
}

void OpenWindow() {
    // A close from the window manager only asks; SDL_QUIT is then left to the
    // signals (Ctrl+C, SIGTERM), which quit like the close button.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Started once and left running to the exit: the libraries SDL loads stay
    // loaded, so a later mode 13h (or a leak check at exit) finds them in place.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
        CannotOpenWindow();
    }
    if (!DriverShowsAWindow()) {
        CannotOpenWindow();
    }
    // Without controller support (no joystick devices) the keyboard still works.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    const int width = windowSettings.width >= kMinWidth ? windowSettings.width : kMinWidth;
    const int height = windowSettings.height >= kMinHeight ? windowSettings.height : kMinHeight;
    const int x = windowSettings.placed ? windowSettings.x : SDL_WINDOWPOS_CENTERED;
    const int y = windowSettings.placed ? windowSettings.y : SDL_WINDOWPOS_CENTERED;
    fullscreen = windowSettings.fullscreen;
    window =
        SDL_CreateWindow(titleNotice ? noticeTitle.c_str() : "raywalk", x, y, width, height,
                         SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (window == nullptr) {
        CannotOpenWindow();
    }
    windowWasOpen = true;
    SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        CannotOpenWindow();
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
    if (texture == nullptr) {
        CannotOpenWindow();
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
}

// The window's size and place are noted as fullscreen begins and given back
// as it ends: SDL's own idea of the size after fullscreen is the screen's
// where no window manager restores it.
void ToggleFullscreen() {
    NoteWindowPlace();
    fullscreen = !fullscreen;
    windowSettings.fullscreen = fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen) {
        SDL_SetWindowSize(window, windowSettings.width, windowSettings.height);
        if (windowSettings.placed) {
            SDL_SetWindowPosition(window, windowSettings.x, windowSettings.y);
        }
    }
}

// The size and place of the window (not of the fullscreen picture) into
// windowSettings, for the program to remember.
void NoteWindowPlace() {
    if (window == nullptr || fullscreen) {
        return;
    }
    SDL_GetWindowSize(window, &windowSettings.width, &windowSettings.height);
    SDL_GetWindowPosition(window, &windowSettings.x, &windowSettings.y);
    windowSettings.placed = true;
}

// raywalk-0001.png, 0002, ...: the first name that does not exist yet, claimed
// with O_EXCL so that no file is ever written over.
void Screenshot() {
    for (; nextScreenshot <= 9999; ++nextScreenshot) {
        char name[32];
        std::snprintf(name, sizeof name, "raywalk-%04d.png", nextScreenshot);
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            std::fprintf(stderr, "raywalk: cannot write '%s': %s\n", name, std::strerror(errno));
            return;
        }
        close(fd);
        ++nextScreenshot;
        if (!WriteFramePng(name, windowSettings.scaledScreenshots)) {
            unlink(name);
            return;
        }
        char directory[PATH_MAX];
        std::fprintf(stderr, "raywalk: screenshot %s/%s\n",
                     getcwd(directory, sizeof directory) != nullptr ? directory : ".", name);
        TitleNotice(std::string("screenshot ") + name);
        return;
    }
    std::fprintf(stderr, "raywalk: no free screenshot name left (raywalk-9999.png exists)\n");
}

// A screenshot is of a frame the program showed: one asked for before the
// first (during the title picture) is taken when the first is shown.
bool screenshotPending = false;

void RequestScreenshot() {
    if (FramesShown() == 0) {
        screenshotPending = true;
    } else {
        Screenshot();
    }
}

// ---------------------------------------------------------------- events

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
    const KeyEntry* entry = FindKey(key);
    if (pressed && event.repeat == 0) {
        const int command = KeyWindowCommand(entry, (event.keysym.mod & KMOD_ALT) != 0);
        const KeyEntry* sends = KeySendsAs(entry);
        if (command == kCommandFullscreen) {
            ToggleFullscreen();
        } else if (command == kCommandScreenshot) {
            RequestScreenshot();
        } else if (windowPlayback && sends != nullptr && sends->code == 0x01) {
            RequestClose(); // the key that quits
        }
    }
    if (!windowPlayback) {
        KeyPress(entry, pressed);
    }
}

// ---------------------------------------------------------------- game controllers

// A controller's inputs stand for the commands the key bindings give them
// (key_bindings.h; by default the d-pad and the left stick the arrows, the
// right shoulder and trigger keypad +, the left ones keypad -, Back and Start
// Esc, Y F12). A command that sends bytes sends its key's; screenshot sends
// F12's as well, as the key does.

// A stick direction or a trigger is held from past kAxisPress until it comes
// back inside the dead zone (below kAxisRelease): a stick resting near the
// edge does not chatter.
constexpr int kAxisPress = 16000;
constexpr int kAxisRelease = 12000;

struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    bool held[kPadInputs];
};
constexpr int kMaxPads = 8;
Pad pads[kMaxPads];

// The key whose bytes a pad input sends, or nullptr.
const KeyEntry* PadKey(PadInput input) {
    const int command = PadCommand(input);
    if (command < 0 || command == kCommandFullscreen) {
        return nullptr;
    }
    return command == kCommandScreenshot ? FindKey(SDL_SCANCODE_F12)
                                         : CommandKey(static_cast<Command>(command));
}

void OnPadInput(Pad& pad, PadInput input, bool down) {
    const int command = PadCommand(input);
    if (down && !pad.held[input]) {
        if (command == kCommandScreenshot) {
            RequestScreenshot();
        } else if (command == kCommandFullscreen) {
            ToggleFullscreen();
        } else if (windowPlayback && command == kCommandQuit) {
            RequestClose();
        }
    }
    if (windowPlayback) {
        pad.held[input] = down;
    } else if (const KeyEntry* key = PadKey(input); key != nullptr) {
        KeySetHeld(&pad.held[input], key, down);
    } else {
        pad.held[input] = down;
    }
}

void OnButton(const SDL_ControllerButtonEvent& event) {
    const int input = FindPadInput(
        SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(event.button)));
    if (input < 0) {
        return;
    }
    for (Pad& pad : pads) {
        if (pad.controller != nullptr && pad.id == event.which) {
            OnPadInput(pad, static_cast<PadInput>(input), event.state == SDL_PRESSED);
        }
    }
}

void OnDirection(Pad& pad, PadInput input, int value) {
    const bool down = value >= (pad.held[input] ? kAxisRelease : kAxisPress);
    if (down != pad.held[input]) {
        OnPadInput(pad, input, down);
    }
}

void OnAxis(const SDL_ControllerAxisEvent& event) {
    for (Pad& pad : pads) {
        if (pad.controller == nullptr || pad.id != event.which) {
            continue;
        }
        const int value = event.value; // a stick's y is positive downwards
        switch (event.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            OnDirection(pad, kPadLeftXMinus, -value);
            OnDirection(pad, kPadLeftXPlus, value);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            OnDirection(pad, kPadLeftYMinus, -value);
            OnDirection(pad, kPadLeftYPlus, value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            OnDirection(pad, kPadRightXMinus, -value);
            OnDirection(pad, kPadRightXPlus, value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            OnDirection(pad, kPadRightYMinus, -value);
            OnDirection(pad, kPadRightYPlus, value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            OnDirection(pad, kPadLeftTrigger, value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            OnDirection(pad, kPadRightTrigger, value);
            break;
        default:
            break;
        }
    }
}

void AddPad(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    for (Pad& pad : pads) {
        if (pad.controller != nullptr && pad.id == id) {
            SDL_GameControllerClose(controller); // already open: one reference is enough
            return;
        }
    }
    for (Pad& pad : pads) {
        if (pad.controller == nullptr) {
            pad = Pad{controller, id, {}};
            return;
        }
    }
    SDL_GameControllerClose(controller);
}

// Every input of the pad released, except those standing for Esc when keepEsc.
void ReleasePad(Pad& pad, bool keepEsc) {
    for (int input = 0; input < kPadInputs; ++input) {
        if (!keepEsc || PadCommand(static_cast<PadInput>(input)) != kCommandQuit) {
            if (const KeyEntry* key = PadKey(static_cast<PadInput>(input)); key != nullptr) {
                KeySetHeld(&pad.held[input], key, false);
            }
            pad.held[input] = false;
        }
    }
}

void RemovePad(SDL_JoystickID id) {
    for (Pad& pad : pads) {
        if (pad.controller != nullptr && pad.id == id) {
            ReleasePad(pad, false);
            SDL_GameControllerClose(pad.controller);
            pad = Pad{};
        }
    }
}

void ClosePads() {
    for (Pad& pad : pads) {
        if (pad.controller != nullptr) {
            SDL_GameControllerClose(pad.controller);
        }
        pad = Pad{};
    }
}

// Away from the window nothing is held any more, except Esc: its release
// would quit, and switching windows with Esc held must not end the program.
void OnFocusLost() {
    KeyReleaseAll(true);
    for (Pad& pad : pads) {
        ReleasePad(pad, true);
    }
}

// ---------------------------------------------------------------- the event loop

bool IsFocusLost(const SDL_Event& event) {
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
}

void PumpEvents() {
    if (window == nullptr) {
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
                OnButton(event.cbutton);
                break;
            case SDL_CONTROLLERAXISMOTION:
                OnAxis(event.caxis);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                AddPad(event.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                RemovePad(event.cdevice.which);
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
    if (titleNotice && Clock::now() >= titleUntil && window != nullptr) {
        SDL_SetWindowTitle(window, "raywalk");
        titleNotice = false;
    }
    if (redraw && window != nullptr) {
        Redraw();
    }
}

// Sleeps until `until`, taking the window's events at least every slice.
void SleepUntil(Clock::time_point until) {
    for (;;) {
        PumpEvents();
        const Clock::time_point now = Clock::now();
        if (now >= until) {
            return;
        }
        std::this_thread::sleep_until(until - now > kSlice ? now + kSlice : until);
    }
}

} // namespace

// ---------------------------------------------------------------- interface

WindowSettings windowSettings;
bool windowWasOpen = false;
bool windowPlayback = false;

void WindowNotice(const std::string& text) {
    std::fprintf(stderr, "raywalk: %s\n", text.c_str());
    TitleNotice(text);
}

void PlatformInit(uint32_t heapCapacity) {
    PlatformCommonInit(heapCapacity);
    closePending = false;
    windowPlayback = false;
    screenshotPending = false;
    nextScreenshot = 1;
    titleNotice = false;
    hangUp = 0;
    CatchHangUp();
    for (Pad& pad : pads) {
        std::memset(pad.held, 0, sizeof pad.held);
    }
}

void Sys_Delay(uint32_t ms) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    if (window == nullptr) {
        std::this_thread::sleep_until(until);
        return;
    }
    ShowFrame(); // what the program put in VideoMemory (the title picture) stays in view
    SleepUntil(until);
}

void Vid_SetMode13h() {
    std::memset(vgaFrame, 0, sizeof vgaFrame);
    if (window == nullptr) {
        OpenWindow();
    }
    ShowFrame();
}

void Vid_SetTextMode() {
    if (window != nullptr) {
        CloseWindow();
    }
}

void Vid_SetDac(const uint8_t* palette) {
    std::memcpy(vgaDac, palette, sizeof vgaDac);
}

// The frame pace's wait (frame_pace.h), taking the window's events.
void Vid_WaitRetrace() {
    KeyStartFrame();
    if (window != nullptr) {
        const Clock::time_point now = Clock::now();
        const std::chrono::nanoseconds wait = FramePaceWait(now);
        if (wait.count() > 0) {
            SleepUntil(now + wait);
        }
    }
    PumpEvents();
}

void Vid_Present() {
    if (window != nullptr) {
        ShowFrame();
    }
    if (screenshotPending) {
        screenshotPending = false;
        Screenshot();
    }
    FrameShown();
}

void Sys_PassDone(uint8_t) {}

#if defined(__SANITIZE_ADDRESS__)
// What the system's libraries keep for the life of the process (the session
// bus connection SDL opens) is not the program's to free.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif
