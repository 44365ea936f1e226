// program_test.cpp: the window program's own settings, exits and signals, and
// --play and --record, run as a program on SDL's dummy video driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/keyscript.h"
#include "init/tables.h"
#include "platform/platform.h"
#include "report.h"
#include "support.h"

namespace {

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

// ---------------------------------------------------------------- settings

// A settings file or option that cannot be used: one line naming it (the file
// with its line) and its value, status 2, nothing run.
struct BadSetting {
    const char* what;
    std::string file; // raywalk.conf's text ("" for none)
    std::vector<std::string> args;
    const char* message; // after "raywalk: " (and the file's path)
};

class RefusedSettings : public WindowProgram, public ::testing::WithParamInterface<BadSetting> {};

TEST_P(RefusedSettings, StopBeforeAnythingRuns) {
    const BadSetting& c = GetParam();
    const std::string config = data / "config";
    if (!c.file.empty()) {
        std::filesystem::create_directories(config + "/raywalk");
        WriteFile(config + "/raywalk/raywalk.conf", c.file);
    }
    const RunResult r = Start({"XDG_CONFIG_HOME=" + config}, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::string prefix = c.file.empty() ? "raywalk: " : "raywalk: " + config + "/raywalk/";
    EXPECT_EQ(r.err, prefix + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Window, RefusedSettings,
    ::testing::Values(BadSetting{"an unknown setting in the file",
                                 "# mine\nkey-jump = Space\n",
                                 {},
                                 "raywalk.conf:2: key-jump: no such setting: 'Space'"},
                      BadSetting{
                          "an unknown key in the file",
                          "key-up = Up, Hyperdrive\n",
                          {},
                          "raywalk.conf:1: key-up: unknown key 'Hyperdrive': 'Up, Hyperdrive'"},
                      BadSetting{"a command left with no key in the file",
                                 "key-quit = \n",
                                 {},
                                 "raywalk.conf:1: key-quit: quit is left with no key: ''"},
                      BadSetting{"an unknown key as an option",
                                 "",
                                 {"--key-up=W,Hyperdrive"},
                                 "--key-up: unknown key 'Hyperdrive': 'W,Hyperdrive'"},
                      BadSetting{"an option that leaves a command with no key",
                                 "",
                                 {"--key-lighter=Escape"},
                                 "quit has no key"},
                      BadSetting{"a bad window size",
                                 "",
                                 {"--window=10x10"},
                                 "--window: not a size WIDTHxHEIGHT of at least 320x240: '10x10'"}),
    NamedByWhat());

TEST_F(WindowProgram, SettingsAsOptionsTakeTheirKeys) {
    // Quit on Q: the close (Esc's bytes) still ends the walk, and the run reads
    // the options without a word.
    const RunResult r = RunFor(2, {"XDG_CONFIG_HOME=" + (data / "config")},
                               {"--key-quit=Q", "--key-up=W,Keypad 8"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ParseClosingReport(r.out).ok) << r.out;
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

// --play with the walk by ear on plays the very samples of raywalk-replay
// --wav (SDL's disk audio driver writes what it plays; where the queue ran
// dry a moment it plays silence between two frames, so the streams are
// compared without their zeros); off (the default) opens no sound at all;
// the settings file's "sound = yes" turns it on as --sound does.
TEST_F(WindowProgram, PlayWithSoundPlaysTheSamplesOfTheWav) {
    const std::string script = "0 48\n20 c8\n21 4d\n40 cd\n41 4b\n50 cb\n";
    WriteFile(data / "walk.keys", script);
    const RunResult wav = RunReplay(data.path(), script, {"--wav", data / "walk.wav"});
    ASSERT_EQ(wav.status, 0) << wav.err;
    const auto sounding = [](const std::string& bytes) {
        std::string kept;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            if (bytes.compare(i, 4, std::string(4, '\0')) != 0) {
                kept += bytes.substr(i, 4);
            }
        }
        return kept;
    };
    const std::string expected = sounding(ReadFile(data / "walk.wav").substr(44));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string settings;
        bool sound;
    };
    const Case cases[] = {
        {"--sound", {"--sound"}, "", true},
        {"sound = yes", {}, "sound = yes\n", true},
        {"off by default", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string played = data / (std::string("played-") + c.what);
        std::filesystem::create_directories(data / "config/raywalk");
        WriteFile(data / "config/raywalk/raywalk.conf", c.settings);
        std::vector<std::string> args = {"--play", "walk.keys"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Start({"XDG_CONFIG_HOME=" + (data / "config"), "SDL_AUDIODRIVER=disk",
                                   "SDL_DISKAUDIOFILE=" + played},
                                  args);
        ASSERT_EQ(r.status, 0) << r.err;
        if (!c.sound) {
            EXPECT_FALSE(std::filesystem::exists(played)) << "a sound device was opened";
            continue;
        }
        const std::string heard = sounding(ReadFile(played));
        EXPECT_GT(heard.size(), expected.size() / 2);
        EXPECT_EQ(heard, expected.substr(0, heard.size()));
    }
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
        {".", "raywalk: cannot write the recording '.': Is a directory"},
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

// Ended by SIGTERM or Ctrl+C: the recording holds the quit, closes with what
// the walk showed, and replays to the same report and the verdict "verified".
class RecordingEndedBy : public WindowProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(RecordingEndedBy, ASignalReplaysToTheSameReportAndIsVerified) {
    const RunResult r = RunFor(3, {}, {"--record", "walk.keys"}, GetParam());
    ASSERT_EQ(r.status, 0) << r.err;
    const ClosingReport live = ParseClosingReport(r.out);
    ASSERT_TRUE(live.ok) << r.out;
    const std::string recording = ReadFile(data / "walk.keys");
    EXPECT_EQ(recording.rfind("# raywalk " RAYWALK_TEST_VERSION " key script, recorded ", 0), 0u)
        << recording;
    EXPECT_NE(recording.find("\n# data set SHA-256: "), std::string::npos) << recording;
    EXPECT_NE(recording.find("\n# frame rate: 35 "), std::string::npos) << recording;
    const std::vector<std::string> lines = Lines(recording);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], std::to_string(live.frames) + " 01 81");
    EXPECT_EQ(lines[lines.size() - 2].rfind("# every frame's XXH3-64: 1:", 0), 0u)
        << lines[lines.size() - 2];
    EXPECT_EQ(lines.back().rfind("# end: " + std::to_string(live.frames + 1) +
                                     " frames shown, the last one's SHA-256 ",
                                 0),
              0u)
        << lines.back();
    const RunResult replayed =
        RunProgram({RAYWALK_REPLAY, "--data", data.path(), data / "walk.keys"}, data.path());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(ParseClosingReport(replayed.out).frames, live.frames);
    const RunResult verified = RunProgram(
        {RAYWALK_REPLAY, "--data", data.path(), "--verify", data / "walk.keys"}, data.path());
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_EQ(verified.out,
              "verified: " + std::to_string(live.frames + 1) + " frames, every one identical\n");
}

// A closed terminal (SIGHUP) too.
INSTANTIATE_TEST_SUITE_P(Signal, RecordingEndedBy, ::testing::Values("TERM", "INT", "HUP"),
                         [](const auto& p) { return ValueName(p.param); });

// A recording that cannot be written says so at once and at the end, and the walk goes on.
TEST_F(WindowProgram, ARecordingThatFailsSaysSoAtOnceAndTheWalkGoesOn) {
    const RunResult r = RunFor(2, {}, {"--record", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ParseClosingReport(r.out).ok) << r.out;
    EXPECT_EQ(r.err, "raywalk: recording stopped: cannot write '/dev/full': No space left on "
                     "device\n"
                     "raywalk: recording stopped: cannot write '/dev/full': No space left on "
                     "device; '/dev/full' holds no pass of the walk\n");
}

// Into a pipe whose reader has gone: the recording stops, the walk ends as ever.
TEST_F(WindowProgram, ARecordingWhosePipeClosesStopsAndTheWalkEndsWithItsReport) {
    const std::string fifo = data / "walk.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::thread closer([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        close(reader); // the opening comment read or not: nothing reads any more
    });
    const RunResult r = RunFor(2, {}, {"--record", "walk.fifo"});
    closer.join();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(ParseClosingReport(r.out).ok) << r.out;
    EXPECT_NE(r.err.find("raywalk: recording stopped: cannot write 'walk.fifo': Broken pipe"),
              std::string::npos)
        << r.err;
}

// On a full disk: the line that does not fit whole is cut back, so that the
// file plays as far as it goes and never plays a byte that was not typed.
TEST(Recording, ALineThatCannotBeWrittenWholeIsCutBackAndTheRecordingStops) {
    ScratchDir dir;
    const std::string path = dir / "walk.keys";
    std::string error;
    ASSERT_TRUE(OpenRecording(path, &error)) << error;
    std::string failure;
    ASSERT_TRUE(WriteRecordingHeader("made by a test", &failure)) << failure;
    const std::string header = "# made by a test\n";
    RecordByte(0, 0x48);
    EXPECT_TRUE(WriteRecordedLines(&failure)) << failure;
    {
        // Four bytes more than the file has: a full disk as a file sees it.
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limit = old;
        limit.rlim_cur = header.size() + 5 + 4;
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        RecordByte(7, 0x4b);
        RecordByte(7, 0x4d);
        const bool written = WriteRecordedLines(&failure);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(failure, "recording stopped: cannot write '" + path + "': File too large");
    RecordByte(9, 0x01);
    RecordByte(9, 0x81);
    EXPECT_TRUE(WriteRecordedLines(&failure)) << "told once";
    EXPECT_FALSE(FinishRecording(&error));
    EXPECT_EQ(error, failure + "; '" + path +
                         "' holds the first 7 passes of the walk (raywalk-replay --passes 7 "
                         "plays them all)");
    EXPECT_EQ(ReadFile(path), header + "0 48\n");
    ResetKeyScript();
}

// --play of a recording: the verdict on this showing of it after the report,
// on standard error; a changed recording differs.
TEST_F(WindowProgram, PlayOfARecordingGivesTheVerdictAfterTheReport) {
    const RunResult recorded = RunFor(2, {}, {"--record", "walk.keys"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const uint64_t frames = ParseClosingReport(recorded.out).frames + 1;
    const RunResult played = Start({"RAYWALK_FPS=0"}, {"--play", "walk.keys"});
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_TRUE(ParseClosingReport(played.out).ok) << played.out;
    EXPECT_EQ(played.err,
              "raywalk: verified: " + std::to_string(frames) + " frames, every one identical\n");

    const std::string recording = ReadFile(data / "walk.keys");
    size_t keys = 0; // the first key line, after the opening comment
    while (recording[keys] == '#') {
        keys = recording.find('\n', keys) + 1;
    }
    std::string changed = recording;
    changed.insert(keys, "0 48\n"); // a step at the start
    WriteFile(data / "changed.keys", changed);
    const RunResult differs = Start({"RAYWALK_FPS=0"}, {"--play", "changed.keys"});
    EXPECT_EQ(differs.status, 0) << differs.err;
    EXPECT_EQ(differs.err.rfind("raywalk: differs: ", 0), 0u) << differs.err;

    // A turn left and back while standing: the last frame as recorded, frames 6 and 7 not.
    std::string turned = recording;
    turned.insert(keys, "5 4b\n6 cb 4d\n7 cd\n");
    WriteFile(data / "turned.keys", turned);
    const std::string said = "differs: " + std::to_string(frames) +
                             " frames, the last one identical, not every one; the first that "
                             "differs is one of frames 4 to 7\n";
    const RunResult watched = Start({"RAYWALK_FPS=0"}, {"--play", "turned.keys"});
    EXPECT_EQ(watched.err, "raywalk: " + said);
    const RunResult verified = RunProgram(
        {RAYWALK_REPLAY, "--data", data.path(), "--verify", data / "turned.keys"}, data.path());
    EXPECT_EQ(verified.status, 1) << verified.err;
    EXPECT_EQ(verified.out, said);
}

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
