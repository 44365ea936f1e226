// frame_pace_test.cpp: the frame pace's rule, with the time given: the wait
// each retrace wait is told, frame after frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

#include "case_names.h"

#include "platform/machine/frame_pace.h"

namespace {

using std::chrono::nanoseconds;

constexpr int64_t kMs = 1000000; // nanoseconds

// One retrace wait: the time it starts at (ns from an arbitrary origin), and
// the wait it must be told; or a restart of the run (the display closed).
struct PaceStep {
    int64_t now;
    int64_t wait;
    bool restart = false;
};

struct PaceCase {
    const char* what;
    uint32_t fps;
    std::vector<PaceStep> steps;
};

void PrintTo(const PaceCase& c, std::ostream* out) {
    *out << c.what;
}

// Frames shown the moment each wait ends, `frames` of them at `fps`: the
// steps of a long run in which every frame is on time.
std::vector<PaceStep> OnTime(uint32_t fps, uint64_t frames) {
    std::vector<PaceStep> steps{{0, 0}};
    int64_t now = 0;
    for (uint64_t n = 1; n < frames; ++n) {
        const auto due = static_cast<int64_t>(n * 1000000000ull / fps);
        steps.push_back({now, due - now});
        now = due;
    }
    return steps;
}

// A run of an hour at 35 f/s: the period (28 571 428.57 ns) is not a whole
// number of nanoseconds, and the frames still keep to the run's start.
std::vector<PaceStep> AnHourAt35() {
    std::vector<PaceStep> steps = OnTime(35, 35 * 3600);
    steps.push_back({3600000 * kMs - 5 * kMs, 5 * kMs}); // frame 126000 due at 3600 s exactly
    return steps;
}

class FramePace : public ::testing::TestWithParam<PaceCase> {
  protected:
    void TearDown() override { FramePaceSetRate(kFramePaceDefault); }
};

TEST_P(FramePace, TellsEachFrameHowLongToWait) {
    const PaceCase& c = GetParam();
    FramePaceSetRate(c.fps);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const PaceStep& step = c.steps[i];
        if (step.restart) {
            FramePaceRestart();
        }
        const nanoseconds wait = FramePaceWait(PaceClock::time_point(nanoseconds(step.now)));
        ASSERT_EQ(wait.count(), step.wait) << "step " << i << " at " << step.now << " ns";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, FramePace,
    ::testing::Values(
        // 50 f/s: a period of 20 ms.
        PaceCase{"the first frame at once, the next a period after it",
                 50,
                 {{0, 0}, {5 * kMs, 15 * kMs}, {20 * kMs, 20 * kMs}, {41 * kMs, 19 * kMs}}},
        PaceCase{"a frame late by less than a period is shown at once and the run keeps its time",
                 50,
                 {{0, 0}, {35 * kMs, 0}, {38 * kMs, 2 * kMs}}},
        PaceCase{"a frame late by more than a period starts a new run",
                 50,
                 {{0, 0}, {20 * kMs, 0}, {61 * kMs, 0}, {66 * kMs, 15 * kMs}}},
        PaceCase{
            "a restart starts a new run", 50, {{0, 0}, {5 * kMs, 0, true}, {6 * kMs, 19 * kMs}}},
        PaceCase{"no drift over an hour", 35, AnHourAt35()},
        PaceCase{"0 frames a second is unpaced",
                 0,
                 {{0, 0}, {0, 0}, {1, 0}, {1, 0, true}, {1000000 * kMs, 0}}},
        PaceCase{"at the highest rate the period is 1 ms", kFramePaceMax,
                 OnTime(kFramePaceMax, 5)}),
    NamedByWhat());

} // namespace
