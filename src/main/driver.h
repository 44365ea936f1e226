// driver.h: the program driver.
//
// Owns the player's state, the display settings that keypad + and - step,
// the frame counter, the main loop that turns the latest scan code into one
// command per frame, and the main routine with its closing report.
#pragma once

#include <cstdint>

extern int16_t playerX;     // world units; set to 96 by RunProgram
extern int16_t playerY;     // world units; set to 96 by RunProgram
extern int16_t playerAngle; // 0..1919, always a multiple of 32

extern uint8_t ceilingColour;         // upper half of the view; 192..220
extern uint8_t floorColour;           // lower half of the view; 0..14
extern const uint8_t floorColourBase; // 0: start and lower limit of floorColour
extern int16_t darkness;              // shade shift of the renderer, 0..7
extern uint16_t frameCount;           // frames drawn by RunLoop, wrapping

// The main routine: start-up, first frame, main loop, shut-down and report.
// Returns the exit status of a normal quit (0, or 1 if the report could not be
// written). Called by the main() of raywalk and raywalk-replay.
int RunProgram();
// The player at (96, 96) facing angle 0, with its direction vector. Called by
// RunProgram after StartUp; tests, benchmarks and fuzz targets call it too.
void PlaceAtStart();
// The main loop; returns when scanCode holds 0x81 at the test before a pass.
// Called by RunProgram; tests call it directly.
void RunLoop();
// Performs the command of one scan code (the dispatch of a pass). Called by RunLoop.
void DispatchCommand(uint8_t scan);
// Back to the start state of this module's globals. Called by tests.
void ResetDriver();
