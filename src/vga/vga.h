// vga.h: the VGA module.
//
// Mode setting, the palette, and ScreenBuffer, the off-screen frame that every
// frame is drawn into and then copied to VideoMemory in one block.
#pragma once

#include <cstdint>

extern uint8_t* VideoMemory;  // the mode-13h frame; set by InitScreen
extern uint8_t* ScreenBuffer; // 64000-byte far block, allocated by InitScreen

// The line the allocation check of InitScreen reports (see FAR_ASSERT).
inline constexpr int kScreenBufferAssertLine = 80;

// Mode 13h, then ScreenBuffer; an assertion stop when it cannot be had.
// Called once by StartUp.
void InitScreen();
// Rows 0..99 to ceilingColour, rows 100..199 to floorColour. Called first by DrawColumns.
void ClearScreenBuffer();
// Waits out the retrace (pacing), then copies ScreenBuffer to VideoMemory.
// The live keys reach the keyboard handler at this wait rather than at any
// moment, as the interrupt would: it is the one place in each frame where the
// program waits on the machine, so every byte a frame takes arrives before
// that frame is shown and before the loop's next test. A byte's place in the
// walk is then the number of frames shown before it, which is what a
// recording writes and a replay types back, frame for frame (the platform's
// hooks). Called last by DrawColumns.
void ShowScreenBuffer();
// Loads the 256 DAC entries from a 768-byte block. Called by LoadBitmaps.
void SetPalette(const uint8_t* palette);
// 80 x 25 text mode. Called by ShutDown and by every loader before its message.
void SetTextMode();
// Pointers back to null. Called by tests.
void ResetScreen();
