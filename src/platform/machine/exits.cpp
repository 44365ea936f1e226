// exits.cpp: program exits and the assertion stop, with its report
// (platform.h).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/platform_internal.h"

// Ends the program, telling exitNotice first when one is set. A normal exit passes it a null
// report; an assertion stop formats its report into a static buffer, writes it to standard error
// and passes that same buffer on.
void (*exitNotice)(int status, const char* report) = nullptr;

namespace {
char assertionReport[512];
}

void WriteAssertionReport(const char* expression, const char* file, int line) {
    const int length = std::snprintf(assertionReport, sizeof assertionReport,
                                     "Assertion failed: %s, file %s, line %d\n"
                                     "Abnormal program termination\r\n",
                                     expression, file, line);
    if (length > 0) {
        // snprintf returns the length the full text needs, so a 600-byte report is cut to the 511
        // bytes that fit before the NUL.
        const size_t count = static_cast<size_t>(length) < sizeof assertionReport
                                 ? static_cast<size_t>(length)
                                 : sizeof assertionReport - 1;
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, assertionReport, count);
    }
}

// The fuzz build's pair (fuzz_exits.cpp) can return to a fuzz target.
#ifndef RAYWALK_FUZZ_EXITS
void Sys_Exit(int status) {
    if (exitNotice != nullptr) {
        exitNotice(status, nullptr);
    }
    std::exit(status);
}

void Sys_AssertStop(const char* expression, const char* file, int line) {
    WriteAssertionReport(expression, file, line);
    if (exitNotice != nullptr) {
        exitNotice(3, assertionReport);
    }
    // _exit runs no atexit handlers and flushes no stdio buffers; the report is already out
    // through write.
    _exit(3);
}
#endif
