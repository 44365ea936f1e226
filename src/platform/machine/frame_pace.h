// frame_pace.h: the frame pace of the window and the page, and its setting.
//
// Owns RAYWALK_FPS (the most frames a second ShowScreenBuffer shows) and the
// rule that spaces the frames: frame n of a run is due n periods after the run
// began, so the pace does not drift over a long run; a frame more than a
// period late starts a new run instead of a burst to catch up; a rate of 0 is
// unpaced. The backends with a display ask it at each retrace wait how long
// to wait, and sleep that long their own way. Called by the window's and the
// page's backends and by their programs' main.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

using PaceClock = std::chrono::steady_clock;

inline constexpr uint32_t kFramePaceDefault = 35;
inline constexpr uint32_t kFramePaceMax = 1000;

// Reads RAYWALK_FPS into the rate (kFramePaceDefault when unset; 0 to
// kFramePaceMax). Prints a message on standard error and returns false when it
// is malformed; the rate is then unchanged.
bool FramePaceFromEnv();
// The same from the setting's text, every byte of it (a NUL is a byte like
// any other); nullptr: unset. The page's ?fps=.
bool FramePaceFromText(const std::string* text);
// RAYWALK_FPS and RAYWALK_HEAP (into *heapCapacity), both read before anything
// runs, so that each malformed one gets its message; false when either is.
// Called first by the window's main.
bool FramePaceAndHeapFromEnv(uint32_t* heapCapacity);
// The same from their texts (nullptr: unset). Called first by the page's main.
bool FramePaceAndHeapFromText(const std::string* fps, const std::string* heap,
                              uint32_t* heapCapacity);
// The rate in frames a second (0: unpaced).
uint32_t FramePaceRate();
// Sets the rate and starts a new run. Called by tests.
void FramePaceSetRate(uint32_t framesPerSecond);
// Called at each retrace wait with the time: how long to wait before the
// frame is shown (zero for at once, and always when unpaced).
std::chrono::nanoseconds FramePaceWait(PaceClock::time_point now);
// The next FramePaceWait starts a new run of frames (the display was closed,
// or the machine was reset).
void FramePaceRestart();
