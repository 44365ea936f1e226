// keyboard.cpp: the keyboard interrupt handler.
#include "keyboard/keyboard.h"

volatile uint8_t scanCode = 0;
InterruptHandler oldKeyboardVector = nullptr;

void KeyboardHandler() {
    // Port 60h; the acknowledge pulse on port 61h and the end of interrupt to
    // port 20h have no counterpart on this machine.
    uint8_t code = keyboardPort;
    switch (code) {
    case 0xCD: // Right released
    case 0xCB: // Left released
    case 0xC8: // Up released
    case 0xD0: // Down released
    case 0xCE: // keypad + released
    case 0xCA: // keypad - released
        code = 0;
        break;
    default:
        break;
    }
    // One store, so the main flow never sees a command key's break code.
    scanCode = code;
}

void InstallKeyboard() {
    oldKeyboardVector = Kbd_GetVector();
    Kbd_SetVector(KeyboardHandler);
}

void RestoreKeyboard() {
    Kbd_SetVector(oldKeyboardVector);
}

void ResetKeyboard() {
    if (oldKeyboardVector != nullptr && Kbd_GetVector() == KeyboardHandler) {
        Kbd_SetVector(oldKeyboardVector);
    }
    oldKeyboardVector = nullptr;
    scanCode = 0;
}
