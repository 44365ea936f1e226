// progress.cpp: the progress line on a terminal (progress.h).
#include "common/progress.h"

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the progress line in file-level state, so one piece of work is followed at a time.
// ProgressStart fills that state and draws; ProgressStep compares the clock with the last drawing
// and redraws, or hands over to ProgressEnd. `shown` gates both, so without a terminal they do
// nothing.
bool shown = false; // a line stands on the terminal, or may be drawn
const char* label = "";
uint64_t steps = 0;
Clock::time_point started;
Clock::time_point drawn;

void Draw(uint64_t done) {
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    char left[32] = "";
    if (rate > 0 && done < steps) {
        const auto remaining = static_cast<uint64_t>(static_cast<double>(steps - done) / rate);
        std::snprintf(left, sizeof left, ", %" PRIu64 ":%02" PRIu64 " left", remaining / 60,
                      remaining % 60);
    }
    // A total of zero counts as finished, which also avoids a division by zero. Multiplying first
    // keeps the integer result: 50 of 200 gives 5000 / 200 = 25.
    const unsigned percent = steps == 0 ? 100u : static_cast<unsigned>(100 * done / steps);
    std::fprintf(stderr, "\r%s %" PRIu64 " of %" PRIu64 " (%u %%), %.0f a second%s\x1b[K", label,
                 done, steps, percent, rate, left);
    std::fflush(stderr);
    drawn = Clock::now();
}

} // namespace

void ProgressStart(const char* what, uint64_t total) {
    shown = isatty(STDERR_FILENO) == 1;
    if (!shown) {
        return;
    }
    // Only the pointer is kept, so the caller's text must outlive the line.
    label = what;
    steps = total;
    started = Clock::now();
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(ProgressEnd);
    }
    Draw(0);
}

void ProgressStep(uint64_t done) {
    if (!shown) {
        return;
    }
    if (done >= steps) {
        ProgressEnd();
    } else if (Clock::now() - drawn >= std::chrono::milliseconds(100)) {
        Draw(done);
    }
}

void ProgressEnd() {
    if (shown) {
        shown = false;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
    }
}
