// fuzz_support.h: what the fuzz targets share.
//
// Each target runs one loader of the engine in-process on its input, written
// to a file of a private work directory that holds a copy of the data set.
#pragma once

#include <cstddef>
#include <cstdint>

// Makes the work directory, a copy of the built data set. Called once from
// LLVMFuzzerInitialize.
void FuzzSetUp();
// Writes `size` bytes as file `name` of the work directory.
void FuzzWriteFile(const char* name, const uint8_t* data, size_t size);
// Puts file `name` back as the data set has it, or removes it when the data
// set has no such file.
void FuzzRestoreFile(const char* name);
// The machine at power-on with a far heap of `heapCapacity` bytes, and every
// module of the engine at its start state.
void FuzzResetEngine(uint32_t heapCapacity);

// The outcome of FuzzRun.
struct FuzzOutcome {
    int status;    // kFuzzReturned, or the exit status the body ended with
    int filesLeft; // files the body opened and did not close
};
// Runs body(context) in the work directory, with the program's ends
// returning here, and closes the files it left open.
FuzzOutcome FuzzRun(void (*body)(void*), void* context);

// Stops the fuzzer with a report when `cond` does not hold.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            FuzzFail(#cond, __FILE__, __LINE__);                                                   \
        }                                                                                          \
    } while (0)
[[noreturn]] void FuzzFail(const char* condition, const char* file, int line);
