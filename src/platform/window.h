// window.h: settings and hooks of the SDL2 backend (the raywalk window). The
// frame pace and its reader are common to the window and the page
// (platform_common.cpp).
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline constexpr uint32_t kDefaultFps = 35;
inline constexpr uint32_t kMaxFps = 1000;

// Reads RAYWALK_FPS, the most frames ShowScreenBuffer shows per second (0: as
// fast as possible; kDefaultFps when unset). Prints a message on standard error
// and returns false when it is malformed. Called first by raywalk's main.
bool WindowPaceFromEnv();
// The frame rate WindowPaceFromEnv set (0: as fast as possible).
uint32_t WindowFramesPerSecond();
// RAYWALK_FPS and RAYWALK_HEAP (into *heapCapacity), both read before anything
// runs, so that each malformed one gets its message; false when either is.
inline bool WindowSettingsFromEnv(uint32_t* heapCapacity) {
    const bool paceOk = WindowPaceFromEnv();
    const bool heapOk = FarHeapCapacityFromEnv(heapCapacity);
    return paceOk && heapOk;
}

// What raywalk --play and --record hook in; PlatformInit clears all three.
// Called after each frame is shown, with its number (0: the first frame),
// except for the frame in which the Esc release that ends the loop arrived.
extern void (*windowFrameHook)(uint64_t frame);
// Called with each byte the window delivers to the program's own keyboard
// handler, and the pass before whose test it arrives (0 up to the first frame).
extern void (*windowByteHook)(uint64_t pass, uint8_t byte);
// While true, the live keys and controllers type nothing: Esc, the window's
// close, Ctrl+C and SIGTERM end the run; Alt+Enter and F12 still work.
extern bool windowPlayback;
