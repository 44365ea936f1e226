// watch_bench.cpp: one frame back in a watched walk at frame N, as raywalk
// --play goes back: the walk played unseen to frame N (paused there), then
// ',', timed from the command to the frame before shown; from the nearest
// checkpoint (the watch's own), and with no checkpoint, the walk run again
// from its start (the engine reset in place, as before checkpoints). Beside
// them the reference: a replay of N frames (the same walk run straight). The
// headless backend: no window, nothing paced.
//
// It runs before the frame benchmarks (its registrations are static) and
// makes their world again when done: StartUp after PlatformInit, as
// raywalk-bench's main makes it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "common/keyscript.h"
#include "common/watch.h"
#include "init/init.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "main/reset_all.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// Turning all the way: every frame differs from the one before.
const std::string kScript = "0 4b\n200000 cb\n";

struct RunAgain {};

// The walk watched: arrived at frame N, ',' asked; at frame N - 1 the time
// taken, and the walk ended.
struct Back {
    bool asked = false;
    Clock::time_point at;
    double seconds = 0.0;
} back;

void OnBenchFrame(uint64_t frame) {
    if (WatchAfterFrame(frame) == kWatchOnTheWay) {
        FeedKeyScript(frame);
        return;
    }
    if (!back.asked) {
        back.asked = true;
        back.at = Clock::now();
        WatchCommand(kWatchBack, 0);
    } else {
        back.seconds = std::chrono::duration<double>(Clock::now() - back.at).count();
        Kbd_Deliver(kEscReleased);
        return;
    }
    switch (WatchNext()) {
    case kWatchRunAgain:
        throw RunAgain{};
    case kWatchGoOn:
        FeedKeyScript(watch.shown);
        break;
    default:
        break;
    }
}

void OnStraightFrame(uint64_t frame) {
    FeedKeyScript(frame);
}

// The program run quietly (its report to nowhere), the engine and the
// machine at their start; false when the walk is to run again.
bool RunQuietly(void (*hook)(uint64_t), uint64_t endPass) {
    PlatformInit(kFarHeapDefault);
    ResetAll();
    StartKeyScript(endPass);
    frameShownHook = hook;
    std::fflush(stdout);
    const int kept = dup(1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    close(quiet);
    bool ran = true;
    try {
        RunProgram();
    } catch (const RunAgain&) {
        ran = false;
    }
    std::fflush(stdout);
    dup2(kept, 1);
    close(kept);
    return ran;
}

void WorldAgain() {
    frameShownHook = nullptr;
    WatchReset();
    PlatformInit(kFarHeapDefault);
    ResetAll();
    StartUp();
}

// One frame back at frame N (range 0), from checkpoints (range 1: 1) or by a
// run again from the start (0).
void OneFrameBack(benchmark::State& state) {
    const auto n = static_cast<uint64_t>(state.range(0));
    std::string error;
    ParseKeyScript(kScript, "walk", &error);
    FramePaceSetRate(0);
    for (auto _ : state) {
        WatchReset();
        watch.checkpointEvery = state.range(1) != 0 ? kCheckpointEvery : 0;
        WatchBegin(KeyScriptEndPass(), n, true);
        back = Back{};
        while (!RunQuietly(OnBenchFrame, KeyScriptEndPass())) {
            WatchRunAgain(watch.target);
        }
        state.SetIterationTime(back.seconds);
    }
    WorldAgain();
}

// The reference: a replay of N frames, start-up included.
void ReplayOfFrames(benchmark::State& state) {
    std::string error;
    ParseKeyScript(kScript, "walk", &error);
    for (auto _ : state) {
        RunQuietly(OnStraightFrame, static_cast<uint64_t>(state.range(0)) - 1);
    }
    WorldAgain();
}

} // namespace

// Frame 10 241: 10 240 is a checkpoint's, so the frame before comes from the
// one before it, 256 frames back: the farthest any frame is from one.
BENCHMARK(ReplayOfFrames)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OneFrameBack)
    ->ArgsProduct({{10000, 10241, 50000}, {0, 1}})
    ->ArgNames({"frame", "checkpoints"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
