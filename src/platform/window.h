// window.h: settings of the window backends (the SDL2 window and the page).
#pragma once

#include <cstdint>

inline constexpr uint32_t kDefaultFps = 35;
inline constexpr uint32_t kMaxFps = 1000;

// Reads RAYWALK_FPS, the most frames ShowScreenBuffer shows per second (0: as
// fast as possible; kDefaultFps when unset). Prints a message on standard error
// and returns false when it is malformed. Called first by raywalk's main.
bool WindowPaceFromEnv();
