// fuzz_exits.cpp: Sys_Exit and Sys_AssertStop of the fuzz build.
//
// While a fuzz target runs code under FuzzCall, an end of the program becomes
// a longjmp back to FuzzCall. Otherwise both end the process exactly as the
// ordinary build's do.
#include "platform/machine/fuzz_exits.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/platform_internal.h"

std::jmp_buf* fuzzExitTarget = nullptr;
int fuzzExitStatus = 0;

int FuzzCall(void (*body)(void*), void* context) {
    std::jmp_buf target;
    std::jmp_buf* const outer = fuzzExitTarget;
    fuzzExitTarget = &target;
    fuzzExitStatus = 0;
    if (setjmp(target) != 0) {
        fuzzExitTarget = outer;
        return fuzzExitStatus;
    }
    body(context);
    fuzzExitTarget = outer;
    return kFuzzReturned;
}

void Sys_Exit(int status) {
    if (fuzzExitTarget != nullptr) {
        fuzzExitStatus = status;
        std::longjmp(*fuzzExitTarget, 1);
    }
    std::exit(status);
}

void Sys_AssertStop(const char* expression, const char* file, int line) {
    if (fuzzExitTarget != nullptr) {
        fuzzExitStatus = 3;
        std::longjmp(*fuzzExitTarget, 1);
    }
    WriteAssertionReport(expression, file, line);
    _exit(3);
}
