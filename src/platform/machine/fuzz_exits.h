// fuzz_exits.h: the program's ends in the fuzz build.
//
// A fuzz target runs the real loaders in-process, so their fatal paths (exit
// status 1, the assertion stop with status 3) must come back to it instead of
// ending the process. The fuzz build's Sys_Exit and Sys_AssertStop do that
// while a target has set fuzzExitTarget; without one they end the program as
// usual, so every other executable of that build behaves as always.
#pragma once

#include <csetjmp>

// Where Sys_Exit and Sys_AssertStop jump to (with value 1) when not null.
// Set by FuzzCall around the code under test.
extern std::jmp_buf* fuzzExitTarget;
// The status of the last end taken through fuzzExitTarget: 1, 3, ...
extern int fuzzExitStatus;

// The result of FuzzCall when the body returned normally.
inline constexpr int kFuzzReturned = -1;

// Runs body(context) and returns kFuzzReturned, or the exit status when the
// body ended the program. Nothing is unwound on an end: the body must hold
// nothing that needs a destructor. Called by the fuzz targets.
int FuzzCall(void (*body)(void*), void* context);
