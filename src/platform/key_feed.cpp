// key_feed.cpp: the keyboard controller's port (60h) and interrupt vector
// 09h (platform.h): how each byte reaches the installed handler. The live
// keys' timing is key_delivery.cpp's.
#include "platform/platform.h"
#include "platform/platform_internal.h"

volatile uint8_t keyboardPort;

namespace {
void SystemKeyboardHandler() {} // the system's own handler: the byte goes nowhere we read
InterruptHandler keyboardVector = SystemKeyboardHandler;
} // namespace

void KeyFeedReset() {
    keyboardPort = 0;
    keyboardVector = SystemKeyboardHandler;
}

InterruptHandler Kbd_GetVector() {
    return keyboardVector;
}
void Kbd_SetVector(InterruptHandler handler) {
    keyboardVector = handler;
}

void Kbd_Deliver(uint8_t byte) {
    keyboardPort = byte;
    keyboardVector();
}
