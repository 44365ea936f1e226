// key_feed.cpp: the keyboard controller's port (60h) and interrupt vector
// 09h (platform.h), how each byte reaches the installed handler, and the two
// hooks the programs watch and type by: the frames shown, counted here for
// every backend, and the live keys' bytes; with them whether the Esc release
// that ends the loop reached the handler this frame, which the frame hook's
// rule reads. The live keys' timing is key_delivery.cpp's, which says when
// that release went.
#include "platform/platform.h"
#include "platform/platform_internal.h"

volatile uint8_t keyboardPort;
void (*frameShownHook)(uint64_t frame) = nullptr;
void (*keyByteHook)(uint64_t pass, uint8_t byte) = nullptr;
void (*frameSoundHook)(uint64_t frame) = nullptr;

namespace {
void SystemKeyboardHandler() {} // the system's own handler: the byte goes nowhere we read
InterruptHandler keyboardVector = SystemKeyboardHandler;
uint64_t framesShown = 0;
bool quitThisFrame = false; // the live keys' Esc release was delivered this frame
// While the frame hook runs in the frame of the quitting Esc release: what it
// types is not heard.
bool hookTypingMuted = false;
} // namespace

void KeyFeedReset() {
    keyboardPort = 0;
    keyboardVector = SystemKeyboardHandler;
    frameShownHook = nullptr;
    keyByteHook = nullptr;
    frameSoundHook = nullptr;
    framesShown = 0;
    quitThisFrame = false;
    hookTypingMuted = false;
}

void KeySetQuitThisFrame(bool quit) {
    quitThisFrame = quit;
}
bool KeyQuitThisFrame() {
    return quitThisFrame;
}

InterruptHandler Kbd_GetVector() {
    return keyboardVector;
}
void Kbd_SetVector(InterruptHandler handler) {
    keyboardVector = handler;
}

void Kbd_Deliver(uint8_t byte) {
    if (hookTypingMuted) {
        return;
    }
    keyboardPort = byte;
    keyboardVector();
}

// The frame hook's one rule. The Esc release that ends the loop reaches the
// program at a retrace wait, before the frame is shown, and the loop's test
// after the frame acts on the last byte its handler got: a key script typed
// from the hook (raywalk --play) would otherwise put its bytes after the
// release, and the loop would walk on. The hook is still called, so that
// every frame is counted, written and hashed alike in every backend.
//
// The frame's sound is made first, from the state the frame was drawn from:
// the frame hook of a walk watched may hold there and put the walk back at a
// checkpoint, after which the next frame is the checkpoint's next.
void FrameShown() {
    const uint64_t frame = framesShown++;
    if (frameSoundHook != nullptr) {
        frameSoundHook(frame);
    }
    if (frameShownHook != nullptr) {
        hookTypingMuted = KeyQuitThisFrame();
        frameShownHook(frame);
        hookTypingMuted = false;
    }
}

uint64_t FramesShown() {
    return framesShown;
}

void SetFramesShown(uint64_t frames) {
    framesShown = frames;
}
