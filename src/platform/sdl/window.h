// window.h: the settings of the SDL2 backend (the raywalk window). Its
// --play and --record watch and type by the platform's hooks (platform.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/input/keys.h"

// The window as a person set it up: its size and place when it opens, whether
// fullscreen, whether each frame pixel is shown as a whole block of 5k x 6k
// screen pixels (the largest k that fits; the plain 4:3 stretch where none
// does), and whether F12 writes the picture at that shape, 1600 x 1200,
// rather than the exact 320 x 200. The window keeps size, place and
// fullscreen up to date as the person changes them, so that the program can
// remember them. Set before PlatformInit; PlatformInit leaves it alone.
struct WindowSettings {
    int width = 960;
    int height = 720;
    bool placed = false; // x and y hold a place; else the window is centred
    int x = 0;
    int y = 0;
    bool fullscreen = false;
    bool integerScale = false;
    bool scaledScreenshots = false;
};
extern WindowSettings windowSettings;
// Whether the window was open at some time (so its settings are worth keeping).
extern bool windowWasOpen;

// For a person without a terminal (sdl_messages.cpp): WindowCaptureMessages,
// called first thing by raywalk's main, keeps what the program prints when
// standard error is no terminal and SDL_VIDEODRIVER is not dummy or offscreen;
// then a start-up failure (an end with a status other than 0 before the first
// frame, through WindowExit or the loaders' exit) and the assertion stop are
// shown in a message box too, titled "raywalk: cannot start" or "raywalk:
// stopped". WindowExit(status) returns status, for main to return.
void WindowCaptureMessages();
int WindowExit(int status);

// Shows TEXT on standard error ("raywalk: TEXT") and for a few seconds in the
// window's title, as a screenshot is told. Called by raywalk when its
// recording stops.
void WindowNotice(const std::string& text);

// Asked as the window is about to close at the end of the program's run: a
// title other than "" is shown over the last frame for kEndTitleHoldMs, or
// until a key, a click or the close (raywalk --play's verdict). Null by
// default; PlatformInit clears it.
extern std::string (*windowEndTitle)();
inline constexpr uint32_t kEndTitleHoldMs = 3000;

// While true, the live keys and controllers type nothing: Esc, the window's
// close, Ctrl+C, SIGTERM and SIGHUP end the run; Alt+Enter and F12 still work.
extern bool windowPlayback;

// ---------------------------------------------------------------- watching a recording
// While true the window shows nothing new and nothing takes time: frames are
// not shown, the frame pace and the delays (the title picture's) do not wait,
// the text mode does not close the window; its events are taken every 50 ms
// (a close, a quit signal and the quit key end the run; the other keys reach
// windowPlaybackKeyHook).
// raywalk --play runs a walk again so, unseen, up to the frame asked for.
// PlatformInit leaves it alone.
extern bool windowSilent;
// Called in playback with every key pressed (auto-repeats too), but the keys
// of quit and fullscreen: raywalk --play's controls. The screenshot key is
// given to it rather than acted on: a frame asked for may not be on screen
// yet, and it takes the shot with WindowScreenshot once it is. PlatformInit
// clears it.
extern void (*windowPlaybackKeyHook)(const KeyEntry* key);
// A screenshot of the frame on screen, as F12 takes it.
void WindowScreenshot();
// Keeps the window alive for about MS milliseconds: its events taken (keys
// reach the hooks), its picture kept up. False at once when a close has been
// asked for (the key that quits in playback, the close button, a quit
// signal): raywalk --play waits in it while a recording is paused.
bool WindowIdle(uint32_t ms);
// Shows vgaFrame now (the frame a silent run stopped at).
void WindowShowFrame();
// The window's title, "raywalk: TEXT" ("raywalk" for ""); a notice still
// shows over it for its few seconds.
void WindowSetTitle(const std::string& text);

// ---------------------------------------------------------------- sound and where (sdl_audio.cpp)
// Called when the key of sound or where (key_bindings.h) is pressed, with the
// command; the key's bytes never reach the program. Null by default;
// PlatformInit leaves it alone.
extern void (*windowOwnKeyHook)(int command);
// Plays `pairs` left and right 16-bit samples at 48 kHz after those already
// given, on an SDL audio device opened the first time (its failure said once
// on standard error, and then no sound); nothing while the window is silent
// (frames run unseen), nor while a fifth of a second is still to play.
void WindowPlaySound(const int16_t* samples, uint32_t pairs);
// What is still to play thrown away (the sound turned off).
void WindowStopSound();
// The device closed. Called at the end of the run.
void WindowCloseSound();
