// sdl_internal.h: what the files of the SDL2 backend (the raywalk window)
// share: the window and its picture (sdl_video.cpp), screenshots
// (sdl_screenshot.cpp), the controllers (sdl_pads.cpp) and the event pump
// with the waits that run it (sdl_input.cpp). Included by those files alone.
#pragma once

#include <SDL.h>

#include <chrono>
#include <string>

#include "platform/input/keys.h"

using SdlClock = std::chrono::steady_clock;

// ---------------------------------------------------------------- sdl_video.cpp
// The window while mode 13h is on, else nullptr. SdlCloseWindow closes what
// there is of it (its size and place kept, the controllers closed).
extern SDL_Window* sdlWindow;
void SdlCloseWindow();
// vgaFrame through the DAC into the window.
void SdlShowFrame();
// The picture again, as it was (the window was exposed or resized).
void SdlRedraw();
void SdlToggleFullscreen();
// TEXT in the window's title for a few seconds (from when the window opens,
// if it is not open yet); SdlTitleNoticeExpire puts the title back once they
// have passed. SdlTitleReset: no notice.
void SdlTitleNotice(const std::string& text);
void SdlTitleNoticeExpire();
void SdlTitleReset();
// TEXT as the title over the last frame (window.h's windowEndTitle), a
// notice put away; the window is open.
void SdlShowEndTitle(const std::string& text);

// ---------------------------------------------------------------- sdl_screenshot.cpp
// A screenshot of the frame on screen (F12, a controller's button); one asked
// for before the first frame is taken when it is shown, by
// SdlTakePendingScreenshot. SdlScreenshotReset: none pending, names from
// raywalk-0001.png again.
void SdlRequestScreenshot();
void SdlTakePendingScreenshot();
void SdlScreenshotReset();

// ---------------------------------------------------------------- sdl_pads.cpp
// What a controller's event means for the pump to do. An input that stands
// for a key gives the key with the input's own held flag (key_delivery.h's
// KeySetHeld); screenshot, fullscreen and, in playback, quit act in the window
// as the input goes down (screenshot still sends its key's bytes).
enum SdlPadAct { kPadNoAct, kPadScreenshot, kPadFullscreen, kPadClose };
struct SdlPadMeaning {
    SdlPadAct act = kPadNoAct;
    const KeyEntry* key = nullptr; // the key the input stands for, or nullptr
    bool* held = nullptr;          // the input's held flag, for the key
    bool down = false;
};
// A stick moved from one side to the other lets go of one direction and
// takes the other: at most two meanings to one event.
inline constexpr int kPadMeaningsMax = 2;
// The meanings of a controller button or axis event, into `meanings`; returns
// how many (0: none, or not a controller's input event).
int SdlPadEvent(const SDL_Event& event, SdlPadMeaning meanings[kPadMeaningsMax]);
// A controller plugged in (by device index) or unplugged (by instance id);
// an unplugged one lets go of what it held.
void SdlPadAdd(int deviceIndex);
void SdlPadRemove(SDL_JoystickID id);
// Every controller's inputs let go of, except those that quit when keepQuit
// (the window lost the focus).
void SdlPadsLetGo(bool keepQuit);
// Every controller closed (the window closes). SdlPadsReset: nothing held.
void SdlPadsClose();
void SdlPadsReset();

// ---------------------------------------------------------------- sdl_input.cpp
// The key table's row of an SDL scancode, or nullptr.
const KeyEntry* SdlFindKey(SDL_Scancode key);
// Waits MS milliseconds with the picture kept up, or until a key, a click, a
// controller's button or the close (the window's end title, window.h).
void SdlWaitForAnyInput(uint32_t ms);
