// platform_test.cpp: the machine: far heap, assertion stop, screenshots, the
// headless delay, and the window program's own settings and exits.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "init/tables.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "report.h"
#include "support.h"

namespace {

// ---------------------------------------------------------------- far heap

class FarHeap : public ::testing::Test {
  protected:
    void TearDown() override { PlatformInit(kFarHeapDefault); }
};

TEST_F(FarHeap, BlocksAreZeroFilledAndAccounted) {
    FarHeapReset(100000);
    EXPECT_EQ(FarAlloc(0), nullptr);
    EXPECT_EQ(FarAlloc(64001), nullptr);
    auto* block = static_cast<uint8_t*>(FarAlloc(64000));
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < 64000; ++i) {
        ASSERT_EQ(block[i], 0);
    }
    EXPECT_EQ(FarCoreLeft(), 36000u);
    EXPECT_EQ(FarAlloc(36001), nullptr);
    void* rest = FarAlloc(36000);
    EXPECT_NE(rest, nullptr);
    EXPECT_EQ(FarCoreLeft(), 0u);
    EXPECT_EQ(FarLiveBlocks(), 2u);
    FarFree(block);
    FarFree(nullptr);
    EXPECT_EQ(FarCoreLeft(), 64000u);
    FarFree(rest);
    EXPECT_EQ(FarCoreLeft(), 100000u);
    EXPECT_EQ(FarLiveBlocks(), 0u);
}

TEST_F(FarHeap, FreedBytesCanBeHadAgainZeroFilled) {
    FarHeapReset(4096);
    auto* block = static_cast<uint8_t*>(FarAlloc(4096));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xFF, 4096);
    FarFree(block);
    auto* again = static_cast<uint8_t*>(FarAlloc(4096));
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(again[i], 0);
    }
}

struct HeapSetting {
    const char* value; // nullptr: unset
    bool ok;
    uint32_t capacity;
};

class HeapFromEnv : public FarHeap, public ::testing::WithParamInterface<HeapSetting> {
  protected:
    void TearDown() override {
        unsetenv("RAYWALK_HEAP");
        FarHeap::TearDown();
    }
};

TEST_P(HeapFromEnv, ReadsBytesOrRejectsTheValue) {
    if (GetParam().value == nullptr) {
        unsetenv("RAYWALK_HEAP");
    } else {
        setenv("RAYWALK_HEAP", GetParam().value, 1);
    }
    uint32_t capacity = 12345;
    testing::internal::CaptureStderr();
    const bool ok = FarHeapCapacityFromEnv(&capacity);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(capacity, GetParam().capacity);
        EXPECT_EQ(err, "");
    } else {
        EXPECT_NE(err.find("RAYWALK_HEAP"), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heap, HeapFromEnv,
    ::testing::Values(HeapSetting{nullptr, true, kFarHeapDefault}, HeapSetting{"0", true, 0},
                      HeapSetting{"113283", true, 113283},
                      HeapSetting{"4294967295", true, 4294967295u}, HeapSetting{"", false, 0},
                      HeapSetting{"4294967296", false, 0}, HeapSetting{"-1", false, 0},
                      HeapSetting{"1e6", false, 0}, HeapSetting{"64000 ", false, 0}),
    [](const auto& p) { return p.param.value != nullptr ? ValueName(p.param.value) : "unset"; });

// ---------------------------------------------------------------- assertion stop

// Runs `body` in a child whose standard output is a fully buffered pipe; gives
// the exit status and what reached the two streams.
RunResult InChild(void (*body)()) {
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        body();
        _exit(99);
    }
    close(out[1]);
    close(err[1]);
    RunResult result;
    char buffer[4096];
    for (auto [fd, sink] : {std::pair{out[0], &result.out}, std::pair{err[0], &result.err}}) {
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            sink->append(buffer, static_cast<size_t>(n));
        }
        close(fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void* missingBlock = nullptr;

TEST(AssertionStop, WritesTheTextAndEndsWithStatus3WithoutFlushingOrExitHandlers) {
    const RunResult r = InChild([] {
        std::atexit([] { std::fputs("exit handler ran", stderr); });
        std::printf("buffered, never flushed");
        FAR_ASSERT(missingBlock != NULL, 80);
    });
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Assertion failed: missingBlock != NULL, file platform_test.cpp, line 80\n"
                     "Abnormal program termination\r\n");
}

TEST(Exit, FlushesBufferedOutput) {
    const RunResult r = InChild([] {
        std::printf("flushed at exit");
        Sys_Exit(1);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "flushed at exit");
}

// ---------------------------------------------------------------- screenshots and delay

TEST(Screenshot, IsTheFrameThroughTheDacWidenedToEightBits) {
    PlatformInit(kFarHeapDefault);
    for (int i = 0; i < 256; ++i) {
        vgaDac[3 * i] = static_cast<uint8_t>(i & 63);
        vgaDac[3 * i + 1] = static_cast<uint8_t>(63 - (i & 63));
        vgaDac[3 * i + 2] = static_cast<uint8_t>(i >> 2);
    }
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        vgaFrame[i] = static_cast<uint8_t>((i % 320) ^ (i / 320));
    }
    ScratchDir dir;
    ASSERT_TRUE(WriteFramePng((dir / "shot.png").c_str()));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "shot.png").c_str()), 0);
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_EQ(image.format, PNG_FORMAT_RGB) << "8-bit RGB";
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    ASSERT_EQ(rgb.size(), 3 * kScreenBytes);
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        const uint8_t* entry = &vgaDac[3 * vgaFrame[i]];
        for (int c = 0; c < 3; ++c) {
            const int v = entry[c];
            ASSERT_EQ(rgb[3 * i + c], (v << 2) | (v >> 4)) << "pixel " << i;
        }
    }
    EXPECT_FALSE(WriteFramePng((dir / "no/such/dir.png").c_str()));
    PlatformInit(kFarHeapDefault);
}

TEST(HeadlessMachine, DelaysTakeNoTimeButAreCounted) {
    PlatformInit(kFarHeapDefault);
    const double before = Sys_Ticks();
    Sys_Delay(1500);
    Sys_Delay(250);
    EXPECT_EQ(headlessDelayedMs, 1750u);
    EXPECT_LT(Sys_Ticks() - before, 18.2) << "far less than the second it would take";
    EXPECT_GE(Sys_Ticks(), before);
}

// ---------------------------------------------------------------- the window program

// raywalk on SDL's dummy video driver (set for every test by the build), in a
// copy of the data set. A run that reaches the main loop ends when SIGTERM
// arrives after `seconds`: the window backend takes it like the close button.
class WindowProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string(RAYWALK_WINDOW_BIN).empty()) {
            GTEST_SKIP() << "built without the window program";
        }
        data.CopyDataSet();
    }
    RunResult Start(const std::vector<std::string>& env,
                    const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {RAYWALK_WINDOW_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, data.path(), env, {}, 30);
    }
    RunResult RunFor(int seconds, const std::vector<std::string>& env,
                     const std::vector<std::string>& args = {}, const char* signal = "TERM") {
        std::vector<std::string> argv = {"/usr/bin/timeout",      "--preserve-status", "-s", signal,
                                         std::to_string(seconds), RAYWALK_WINDOW_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, data.path(), env, {}, 30);
    }
    ScratchDir data;
};

// A run that a termination signal ends after `seconds`, and the frames its
// closing report counts.
struct SignalledRun {
    const char* what;
    int seconds;
    std::vector<std::string> env;
    bool framesDrawn; // false: none at all
    double maxRate;   // frames a second at the most; 0: no limit
};

class EndedBySignal : public WindowProgram, public ::testing::WithParamInterface<SignalledRun> {};

TEST_P(EndedBySignal, QuitsWithItsClosingReport) {
    const SignalledRun& c = GetParam();
    const RunResult r = RunFor(c.seconds, c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    const ClosingReport report = ParseClosingReport(r.out);
    ASSERT_TRUE(report.ok) << r.out;
    if (c.framesDrawn) {
        EXPECT_GT(report.frames, 0u);
    } else {
        EXPECT_EQ(report.frames, 0u);
    }
    if (c.maxRate > 0.0) {
        EXPECT_LE(report.rate, c.maxRate) << "at most RAYWALK_FPS frames a second";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, EndedBySignal,
    ::testing::Values(SignalledRun{"paced to thirty-five frames a second", 3, {}, true, 35.5},
                      SignalledRun{
                          "unpaced with zero frames a second", 3, {"RAYWALK_FPS=0"}, true, 0.0},
                      // The signal arrives while the title is shown: the loop
                      // quits as soon as it starts.
                      SignalledRun{"signalled during the title", 1, {}, false, 0.0}),
    NamedByWhat());

// A setting that stops the program with status 1 and a message that names it,
// before anything runs.
struct Refusal {
    std::string setting; // NAME=value
    const char* named;   // in the message
};

class RefusedSetting : public WindowProgram, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedSetting, IsAClearErrorBeforeAnythingRuns) {
    const RunResult r = Start({GetParam().setting});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().named), std::string::npos) << r.err;
}

std::vector<Refusal> Refusals() {
    std::vector<Refusal> refusals;
    for (const char* fps :
         {"", "abc", "-1", "+35", "35.5", " 35", "35 ", "1001", "99999999999999999999"}) {
        refusals.push_back({std::string("RAYWALK_FPS=") + fps, "RAYWALK_FPS"});
    }
    refusals.push_back({"RAYWALK_HEAP=lots", "RAYWALK_HEAP"});
    refusals.push_back({"SDL_VIDEODRIVER=no-such-driver", "cannot open a window"});
    return refusals;
}

INSTANTIATE_TEST_SUITE_P(Window, RefusedSetting, ::testing::ValuesIn(Refusals()),
                         [](const auto& p) { return ValueName(p.param.setting); });

TEST_F(WindowProgram, WithNoDisplayItRefusesToRunUnseen) {
    const RunResult r = RunProgram({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                    "SDL_VIDEODRIVER=", RAYWALK_WINDOW_BIN},
                                   data.path(), {}, {}, 30);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("raywalk: cannot open a window: no display"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------- --play and --record

TEST_F(WindowProgram, PlayEndsByItselfWithTheReportOfTheReplay) {
    const std::string script = "0 48\n12 c8\n12 4d\n20 cd 4e\n23 ce\n";
    WriteFile(data / "walk.keys", script);
    const RunResult played = Start({"RAYWALK_FPS=0"}, {"--play", "walk.keys"});
    ASSERT_EQ(played.status, 0) << played.err;
    const RunResult replayed = RunReplay(data.path(), script);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const ClosingReport live = ParseClosingReport(played.out);
    ASSERT_TRUE(live.ok) << played.out;
    EXPECT_EQ(live.frames, 24u);
    EXPECT_EQ(live.frames, ParseClosingReport(replayed.out).frames);
}

TEST_F(WindowProgram, PlayOfAMalformedScriptRunsNothing) {
    WriteFile(data / "bad.keys", "0 48\n1 c8\r2 4b\n");
    const RunResult r = Start({}, {"--play", "bad.keys"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("raywalk: key script 'bad.keys' line 2:"), std::string::npos) << r.err;
}

TEST_F(WindowProgram, RecordNeverWritesOverAFileAndNeedsOneItCanWrite) {
    WriteFile(data / "mine.keys", "0 48\n");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"mine.keys", "raywalk: 'mine.keys' exists"},
        {"no/such/dir/walk.keys", "raywalk: cannot write the recording 'no/such/dir/walk.keys'"},
        {".", "raywalk: '.' exists"},
    };
    for (const auto& c : cases) {
        const RunResult r = Start({}, {"--record", c.path});
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 1) << c.path;
        EXPECT_EQ(r.out, "") << c.path;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile(data / "mine.keys"), "0 48\n");
}

// Ended by SIGTERM or Ctrl+C: the recording holds the quit and replays to the same count.
class RecordingEndedBy : public WindowProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(RecordingEndedBy, ASignalReplaysToTheSameReport) {
    const RunResult r = RunFor(3, {}, {"--record", "walk.keys"}, GetParam());
    ASSERT_EQ(r.status, 0) << r.err;
    const ClosingReport live = ParseClosingReport(r.out);
    ASSERT_TRUE(live.ok) << r.out;
    const std::string recording = ReadFile(data / "walk.keys");
    EXPECT_EQ(recording.rfind("# raywalk " RAYWALK_TEST_VERSION " key script, recorded ", 0), 0u)
        << recording;
    EXPECT_NE(recording.find("\n# frame rate: 35 "), std::string::npos) << recording;
    const std::vector<std::string> lines = Lines(recording);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::to_string(live.frames) + " 01 81");
    const RunResult replayed =
        RunProgram({RAYWALK_REPLAY, "--data", data.path(), data / "walk.keys"}, data.path());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(ParseClosingReport(replayed.out).frames, live.frames);
}

INSTANTIATE_TEST_SUITE_P(Signal, RecordingEndedBy, ::testing::Values("TERM", "INT"),
                         [](const auto& p) { return ValueName(p.param); });

TEST_F(WindowProgram, AStartUpFailureLeavesNoRecording) {
    std::filesystem::remove(data / "world.map");
    const RunResult r = Start({}, {"--record", "walk.keys"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(data / "walk.keys"));
}

TEST_F(WindowProgram, StopsAtTheScreenBufferAssertionWithStatus3) {
    // Room for the tables and one byte short of ScreenBuffer.
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(data.path());
    PlatformInit(kFarHeapDefault);
    ResetTables();
    const int16_t loaded = LoadTables();
    const uint32_t tables = kFarHeapDefault - FarCoreLeft();
    PlatformInit(kFarHeapDefault);
    ResetTables();
    std::filesystem::current_path(home);
    ASSERT_NE(loaded, 0);

    const RunResult r = Start({"RAYWALK_HEAP=" + std::to_string(tables + kScreenBytes - 1)});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "Assertion failed: ScreenBuffer != NULL, file vga.cpp, line 80\n"
                     "Abnormal program termination\r\n");
    EXPECT_EQ(r.out, "");
}

} // namespace
