// progress.h: how far long work has got, as one line on standard error.
//
// Owns the progress line of the headless tools (raywalk-replay's frames,
// --gif and --verify; raywalk-assets --fit-palette): "WHAT DONE of TOTAL
// (P %), RATE a second, M:SS left", redrawn in place at most ten times a
// second and cleared when the work ends, so that what follows on the terminal
// is as it was. Only when standard error is a terminal: in a pipe or a file
// (scripts, tests) nothing is written.
#pragma once

#include <cstdint>

// Starts a line for TOTAL steps of WHAT ("frames"), shown at once when
// standard error is a terminal. Its end is cleared at exit too.
void ProgressStart(const char* what, uint64_t total);
// DONE steps of the total are done: the line redrawn when a tenth of a second
// has passed since it was last drawn; cleared once DONE reaches the total.
void ProgressStep(uint64_t done);
// The line cleared (before a message, or at the end); nothing more is drawn.
void ProgressEnd();
