// platform_sdl.cpp: the machine in an SDL2 window.
//
// Mode 13h is a window that shows vgaFrame through vgaDac, 4:3 letterboxed
// with nearest-neighbour scaling; text mode closes it, so every message is read
// in the terminal. Key events become set-1 bytes for the keyboard vector. The
// retrace wait paces the frames against the clock and takes the window's
// events; the delay sleeps in slices and takes them too.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>

#include "platform/keys.h"
#include "platform/keytable.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;
constexpr auto kSlice = std::chrono::milliseconds(10);

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
uint32_t pixels[kScreenBytes];
bool fullscreen = false;

// The handler on vector 09h at power-on: while it is still there, the keyboard
// is the system's and a close request waits for the program's handler.
InterruptHandler systemVector = nullptr;
bool closePending = false;

uint32_t framesPerSecond = kDefaultFps;
Clock::time_point paceOrigin;
uint64_t pacedFrames = 0; // frames shown since paceOrigin
bool paceStarted = false;

int nextScreenshot = 1;

// ---------------------------------------------------------------- keys

void Deliver(std::initializer_list<uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
        Kbd_Deliver(byte);
    }
}

// The key table's row of each SDL scancode: RAYWALK_KEYS lists the keys in the
// order of kKeyTable, so the n-th scancode listed is row n.
const KeyEntry* FindKey(SDL_Scancode key) {
    static const auto lookup = [] {
        std::array<const KeyEntry*, SDL_NUM_SCANCODES> table{};
        size_t row = 0;
#define RAYWALK_SDL_ROW(sdl, dom, code, kind) table[SDL_SCANCODE_##sdl] = &kKeyTable[row++];
        RAYWALK_KEYS(RAYWALK_SDL_ROW)
#undef RAYWALK_SDL_ROW
        return table;
    }();
    return key >= 0 && key < SDL_NUM_SCANCODES ? lookup[key] : nullptr;
}

// A press and each auto-repeat give the make code, a release the break code.
void SendKey(SDL_Scancode key, bool pressed, bool repeat) {
    const KeyEntry* entry = FindKey(key);
    if (entry == nullptr) {
        return;
    }
    uint8_t bytes[kKeyBytesMax];
    const size_t count = KeyBytes(*entry, pressed, repeat, bytes);
    for (size_t i = 0; i < count; ++i) {
        Kbd_Deliver(bytes[i]);
    }
}

// ---------------------------------------------------------------- display

// The largest 4:3 rectangle centred in the output: 320 x 200 stretched to it
// gives pixels 1.2 times as tall as wide.
void Redraw() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
        SDL_GetWindowSize(window, &width, &height);
    }
    SDL_Rect target;
    if (width * 3 > height * 4) {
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
            const uint32_t v = vgaDac[3 * i + c] & 63u;
            rgb |= ((v << 2) | (v >> 4)) << (16 - 8 * c);
        }
        colours[i] = rgb;
    }
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        pixels[i] = colours[vgaFrame[i]];
    }
    SDL_UpdateTexture(texture, nullptr, pixels, kScreenWidth * static_cast<int>(sizeof pixels[0]));
    Redraw();
}

void CloseWindow() {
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
    paceStarted = false;
}

[[noreturn]] void CannotOpenWindow() {
    std::fprintf(stderr, "raywalk: cannot open a window: %s\n", SDL_GetError());
    CloseWindow();
    Sys_Exit(1);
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
    window = SDL_CreateWindow("raywalk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kWindowWidth, kWindowHeight, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        CannotOpenWindow();
    }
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

void ToggleFullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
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
        if (!WriteFramePng(name)) {
            unlink(name);
        }
        return;
    }
    std::fprintf(stderr, "raywalk: no free screenshot name left (raywalk-9999.png exists)\n");
}

// ---------------------------------------------------------------- events

bool KeyboardInstalled() {
    return Kbd_GetVector() != systemVector;
}

// The close button (or a quit signal) is Esc pressed and released. Before the
// program's handler is installed it is kept until it can be delivered.
void RequestClose() {
    closePending = true;
}

void OnKey(const SDL_KeyboardEvent& event) {
    const bool pressed = event.type == SDL_KEYDOWN;
    const bool repeat = event.repeat != 0;
    const SDL_Scancode key = event.keysym.scancode;
    if (pressed && !repeat) {
        if (key == SDL_SCANCODE_RETURN && (event.keysym.mod & KMOD_ALT) != 0) {
            ToggleFullscreen();
        } else if (key == SDL_SCANCODE_F12) {
            Screenshot();
        }
    }
    SendKey(key, pressed, repeat);
}

void PumpEvents() {
    if (window == nullptr) {
        return;
    }
    bool redraw = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(event.key);
            break;
        case SDL_QUIT:
            RequestClose();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                RequestClose();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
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
    if (closePending && KeyboardInstalled()) {
        closePending = false;
        Deliver({0x01, 0x81});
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

Clock::time_point FrameDeadline(uint64_t frame) {
    return paceOrigin +
           std::chrono::nanoseconds(static_cast<int64_t>(frame * 1000000000ull / framesPerSecond));
}

} // namespace

// ---------------------------------------------------------------- interface

bool WindowPaceFromEnv() {
    return FramePaceFromEnv(&framesPerSecond);
}

void PlatformInit(uint32_t heapCapacity) {
    PlatformCommonInit(heapCapacity);
    systemVector = Kbd_GetVector();
    closePending = false;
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

// At most framesPerSecond frames a second: frame n of a run of frames is due
// n periods after the run began, so the pace does not drift. A frame that is
// more than a period late starts a new run instead of a burst to catch up.
void Vid_WaitRetrace() {
    if (window != nullptr && framesPerSecond != 0) {
        const Clock::time_point now = Clock::now();
        if (!paceStarted || now > FrameDeadline(pacedFrames + 1)) {
            paceOrigin = now;
            pacedFrames = 0;
            paceStarted = true;
        } else {
            SleepUntil(FrameDeadline(pacedFrames));
        }
        ++pacedFrames;
    }
    PumpEvents();
}

void Vid_Present() {
    if (window != nullptr) {
        ShowFrame();
    }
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
