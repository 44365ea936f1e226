// headless.h: hooks of the headless backend.
//
// The headless machine has no window and no keyboard of its own: whoever
// drives it (raywalk-replay, tests, benchmarks) sets these hooks to record the
// frames and to type. Each hook may be null.
#pragma once

#include <cstdint>

// Called by Vid_Present after each frame reaches vgaFrame.
extern void (*headlessPresentHook)();
// Called by Sys_PassDone with the scan code the pass dispatched.
extern void (*headlessPassHook)(uint8_t dispatchedScan);
// Milliseconds that Sys_Delay has been asked to wait, in all (it takes no real time).
extern uint64_t headlessDelayedMs;
