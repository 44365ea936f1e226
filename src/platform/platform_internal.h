// platform_internal.h: what the backends and the common parts of the machine
// share among themselves; nothing outside src/platform includes it.
#pragma once

#include <cstdint>

// Heap, frame, DAC, keyboard vector, clock and frame pace to their power-on
// state (power_on.cpp). Called by each backend's PlatformInit.
void PlatformCommonInit(uint32_t heapCapacity);
// Each common part to its power-on state. Called by PlatformCommonInit.
void ClockReset();
void FrameMemoryReset();
void KeyFeedReset();
// Frame counting and the frame hook (key_feed.cpp): a backend's Vid_Present
// calls FrameShown once the frame is shown (FramesShown, platform.h, counts them).
void FrameShown();
// Whether the Esc release that ends the loop reached the handler this frame
// (key_feed.cpp keeps it for the frame hook's rule; key_delivery.cpp's queue
// sets it as it delivers the release and clears it as each frame begins).
void KeySetQuitThisFrame(bool quit);
bool KeyQuitThisFrame();
// The assertion stop's two lines, written straight to standard error (no
// buffering). Called by Sys_AssertStop of either build.
void WriteAssertionReport(const char* expression, const char* file, int line);
// Told of an end by Sys_Exit (REPORT null: what was printed says why) and by
// the assertion stop (REPORT its two lines) just before the program ends;
// the SDL backend shows a start-up failure or the stop in a message box
// (sdl_messages.cpp). Null unless a backend sets it.
extern void (*exitNotice)(int status, const char* report);
