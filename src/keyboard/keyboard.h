// keyboard.h: the keyboard interrupt handler.
//
// Keeps the latest set-1 scan code in scanCode, with the break codes of the
// six command keys replaced by 0, from InstallKeyboard to RestoreKeyboard.
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline constexpr uint8_t kEscReleased = 0x81; // the release code of Esc: ends the main loop

extern volatile uint8_t scanCode;          // written only by KeyboardHandler
extern InterruptHandler oldKeyboardVector; // saved by InstallKeyboard

// Puts KeyboardHandler on vector 09h. Called last by StartUp.
void InstallKeyboard();
// Puts the saved handler back. Called last by FreeAll.
void RestoreKeyboard();
// The interrupt service routine: entered by the platform for each key byte.
void KeyboardHandler();
// scanCode to 0 and the vector to the system's handler. Called by tests.
void ResetKeyboard();
