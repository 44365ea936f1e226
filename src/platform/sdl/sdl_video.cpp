// sdl_video.cpp: the sdlWindow and its picture (mode 13h), for the SDL2 backend.
//
// Mode 13h is a sdlWindow that shows vgaFrame through vgaDac, 4:3 letterboxed
// (or in whole-number blocks) with nearest-neighbour scaling; text mode closes
// it (sdl_input.cpp, after the end title's wait), so every message is read in
// the terminal. Owns the sdlWindow, its renderer and texture, fullscreen, the
// size and place the sdlWindow keeps for the program to remember, the title
// with its notices, and whether the window is silent (window.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/machine/frame_pace.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/window.h"

SDL_Window* sdlWindow = nullptr;

namespace {

constexpr int kMinWidth = 320;
constexpr int kMinHeight = 240;
constexpr auto kTitleNotice = std::chrono::seconds(4);

SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
uint32_t pixels[kScreenBytes];
bool fullscreen = false;

bool titleNotice = false; // the title shows noticeTitle until titleUntil
std::string noticeTitle;
std::string baseTitle = "raywalk"; // the title when no notice shows
SdlClock::time_point titleUntil;

// The size and place of the window (not of the fullscreen picture) into
// windowSettings, for the program to remember.
void NoteWindowPlace() {
    if (sdlWindow == nullptr || fullscreen) {
        return;
    }
    SDL_GetWindowSize(sdlWindow, &windowSettings.width, &windowSettings.height);
    SDL_GetWindowPosition(sdlWindow, &windowSettings.x, &windowSettings.y);
    windowSettings.placed = true;
}

} // namespace

void SdlCloseWindow() {
    NoteWindowPlace();
    SdlPadsClose();
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (sdlWindow != nullptr) {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
    fullscreen = false;
    FramePaceRestart();
}

namespace {

[[noreturn]] void CannotOpenWindow() {
    std::fprintf(stderr, "raywalk: cannot open a window: %s\n", SDL_GetError());
    SdlCloseWindow();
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
    sdlWindow =
        SDL_CreateWindow(titleNotice ? noticeTitle.c_str() : "raywalk", x, y, width, height,
                         SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (sdlWindow == nullptr) {
        CannotOpenWindow();
    }
    windowWasOpen = true;
    SDL_SetWindowMinimumSize(sdlWindow, kMinWidth, kMinHeight);
    renderer = SDL_CreateRenderer(sdlWindow, -1, 0);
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

} // namespace

// The window's size and place are noted as fullscreen begins and given back
// as it ends: SDL's own idea of the size after fullscreen is the screen's
// where no window manager restores it.
void SdlToggleFullscreen() {
    NoteWindowPlace();
    fullscreen = !fullscreen;
    windowSettings.fullscreen = fullscreen;
    SDL_SetWindowFullscreen(sdlWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen) {
        SDL_SetWindowSize(sdlWindow, windowSettings.width, windowSettings.height);
        if (windowSettings.placed) {
            SDL_SetWindowPosition(sdlWindow, windowSettings.x, windowSettings.y);
        }
    }
}

// The largest 4:3 rectangle centred in the output: 320 x 200 stretched to it
// gives pixels 1.2 times as tall as wide. With whole-number scaling, each
// frame pixel is a block of 5k x 6k output pixels for the largest k that fits
// (1600 x 1200 at k = 1), and the plain stretch only where not even k = 1 fits.
void SdlRedraw() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
        SDL_GetWindowSize(sdlWindow, &width, &height);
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
void SdlShowFrame() {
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
    SdlRedraw();
}

// ---------------------------------------------------------------- the title

void SdlTitleNotice(const std::string& text) {
    noticeTitle = "raywalk: " + text;
    titleNotice = true;
    titleUntil = SdlClock::now() + kTitleNotice;
    if (sdlWindow != nullptr) {
        SDL_SetWindowTitle(sdlWindow, noticeTitle.c_str());
    }
}

void SdlTitleNoticeExpire() {
    if (titleNotice && SdlClock::now() >= titleUntil && sdlWindow != nullptr) {
        SDL_SetWindowTitle(sdlWindow, baseTitle.c_str());
        titleNotice = false;
    }
}

void SdlTitleReset() {
    titleNotice = false;
    baseTitle = "raywalk";
}

void SdlShowEndTitle(const std::string& text) {
    SDL_SetWindowTitle(sdlWindow, text.c_str());
    titleNotice = false;
}

// ---------------------------------------------------------------- interface

WindowSettings windowSettings;
bool windowWasOpen = false;
bool windowSilent = false;

void WindowNotice(const std::string& text) {
    std::fprintf(stderr, "raywalk: %s\n", text.c_str());
    SdlTitleNotice(text);
}

void Vid_SetMode13h() {
    std::memset(vgaFrame, 0, sizeof vgaFrame);
    if (sdlWindow == nullptr) {
        OpenWindow();
    }
    if (!windowSilent) {
        SdlShowFrame();
    }
}

void Vid_SetDac(const uint8_t* palette) {
    std::memcpy(vgaDac, palette, sizeof vgaDac);
}

void Vid_Present() {
    if (!windowSilent) {
        if (sdlWindow != nullptr) {
            SdlShowFrame();
        }
        SdlTakePendingScreenshot();
    }
    FrameShown();
}

void WindowShowFrame() {
    if (sdlWindow != nullptr) {
        SdlShowFrame();
    }
    SdlTakePendingScreenshot();
}

void WindowSetTitle(const std::string& text) {
    baseTitle = text.empty() ? "raywalk" : "raywalk: " + text;
    if (sdlWindow != nullptr && !titleNotice) {
        SDL_SetWindowTitle(sdlWindow, baseTitle.c_str());
    }
}

#if defined(__SANITIZE_ADDRESS__)
// What the system's libraries keep for the life of the process (the session
// bus connection SDL opens) is not the program's to free.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif
