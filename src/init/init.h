// init.h: start-up and shut-down.
//
// StartUp loads and builds everything in its fixed order; ShutDown puts the
// machine back (text mode, every start-up block freed, keyboard vector restored).
#pragma once

// Returns only when every step has succeeded; a failing step ends the program.
// Called once by RunProgram.
void StartUp();
// SetTextMode, then FreeAll. Called once by RunProgram after RunLoop.
void ShutDown();
// Frees every start-up block once, in the fixed order, then RestoreKeyboard.
void FreeAll();
