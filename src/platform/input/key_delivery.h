// key_delivery.h: when the live keys' bytes reach the program's keyboard
// handler, for the backends with a person at the keys (the window, the page).
// Owns the queue of key events, what each frame has taken from it, and how
// many inputs hold each make code.
//
// The engine acts on the last byte that reached its handler at each test; the
// queue chooses when each byte arrives, so that keys do what a person means:
// a key's bytes wait in a queue that each frame (one retrace wait) empties in
// order, except that a release of a code whose make reached the same frame
// waits for the next one (a tap shorter than a frame acts once) and nothing
// follows the Esc release in its frame (the release always ends the loop).
// A code held by several inputs at once is released when the last lets go.
#pragma once

#include <cstdint>

#include "platform/input/keys.h"

// Empty queue, nothing held; the handler now on vector 09h is the system's.
// Called by PlatformCommonInit once the vector is reset.
void KeyDeliveryReset();
// Whether the program's own keyboard handler is on vector 09h.
bool KeyboardInstalled();
// A new frame: called at the start of each retrace wait.
void KeyStartFrame();
// Delivers what this frame may take from the queue (nothing before the
// program's handler is installed: there is no frame to time them for); after
// the Esc release, nothing more this frame (platform_internal.h's
// KeyQuitThisFrame says it went).
void KeyDeliverQueued();
// A key of the table (by its entry) pressed (with the make again on each
// auto-repeat) or released.
void KeyPress(const KeyEntry* entry, bool down);
// Another input standing for the key `entry` (a controller's button): *held
// is that input's own state.
void KeySetHeld(bool* held, const KeyEntry* entry, bool down);
// Every key of the table released, except Esc when keepEsc: away from the
// window or page nothing is held, but Esc's release would quit.
void KeyReleaseAll(bool keepEsc);
// Esc pressed and released (a close of the window).
void KeySendClose();
