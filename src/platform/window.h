// window.h: settings and hooks of the SDL2 backend (the raywalk window).
#pragma once

#include <cstdint>

// What raywalk --play and --record hook in; PlatformInit clears all three.
// Called after each frame is shown, with its number (0: the first frame),
// except for the frame in which the Esc release that ends the loop arrived.
extern void (*windowFrameHook)(uint64_t frame);
// Called with each byte the window delivers to the program's own keyboard
// handler, and the pass before whose test it arrives (0 up to the first frame).
extern void (*windowByteHook)(uint64_t pass, uint8_t byte);
// While true, the live keys and controllers type nothing: Esc, the window's
// close, Ctrl+C and SIGTERM end the run; Alt+Enter and F12 still work.
extern bool windowPlayback;
