// driver.h: the program driver.
//
// Owns the frame counter, the main loop that turns the latest scan code into
// one command per frame (turning the player and stepping the darkness of the
// view), and the main routine with its closing report.
#pragma once

#include <cstdint>

#include "view/view.h" // the view the loop changes, for the driver's callers

extern uint16_t frameCount;   // frames drawn by RunLoop, wrapping
extern uint32_t reportFrames; // the same for the closing report, wrapping after 2^32
// The scan code the last pass dispatched (0 before the first pass): what the
// frame shown after it followed from, for the sound (tools/common/sound.h).
extern uint8_t passScan;

// The main routine: start-up, first frame, main loop, shut-down and report.
// Returns the exit status of a normal quit (0, or 1 if the report could not be
// written). Called by the main() of raywalk and raywalk-replay.
int RunProgram();
// The player at the start position and angle, with its direction vector.
// Called by RunProgram after StartUp; tests, benchmarks and fuzz targets too.
void PlaceAtStart();
// The main loop; returns when scanCode holds 0x81 at the test before a pass.
// Called by RunProgram; tests call it directly.
void RunLoop();
// Performs the command of one scan code (the dispatch of a pass).
void DispatchCommand(uint8_t scan);
// The frame counter and passScan back to 0. Called by tests and ResetAll.
void ResetDriver();
