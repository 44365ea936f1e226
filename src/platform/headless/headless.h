// headless.h: hooks of the headless backend.
//
// The headless machine has no window and no keyboard of its own: whoever
// drives it (raywalk-replay, tests, benchmarks) records the frames and types
// by the platform's frame hook (platform.h); the passes and the delays are
// told here. The pass hook may be null.
#pragma once

#include <cstdint>

// Called by Sys_PassDone with the scan code the pass dispatched.
extern void (*headlessPassHook)(uint8_t dispatchedScan);
// Called by Vid_SetTextMode: the program is about to write text (its report,
// a start-up failure's message). May be null.
extern void (*headlessTextModeHook)();
// Milliseconds that Sys_Delay has been asked to wait, in all (it takes no real time).
extern uint64_t headlessDelayedMs;
