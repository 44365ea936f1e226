// replay_test.cpp: raywalk-replay end to end: its key script and options, its
// outputs, and the program's closing report through it. The program's start-up
// failures through it are the tables of damaged files (damaged_data_test.cpp)
// and of a far heap too small (memory_failure_test.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/keyscript.h"
#include "init/init.h"
#include "init/tables.h"
#include "main/driver.h"
#include "platform/platform.h"
#include "raycast/frame.h"
#include "report.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// The frame count of a closing report, or -1 when `out` is not exactly one.
long ReportedFrames(const std::string& out) {
    // A malformed report becomes -1, which no test here expects, so a single comparison with the
    // expected count checks both the report's form and its number.
    const ClosingReport report = ParseClosingReport(out);
    return report.ok ? static_cast<long>(report.frames) : -1;
}

// PASS SCAN X Y ANGLE DARKNESS CEILING FLOOR: SCAN two lowercase hex digits,
// the rest decimal (the position signed).
bool IsTraceLine(const std::string& line, std::vector<std::string>* fields) {
    // Reading with >> splits at any run of white space, so eight fields alone would not prove the
    // format. The search for two spaces in a row below catches a doubled separator.
    std::istringstream in(line);
    fields->clear();
    for (std::string field; in >> field;) {
        fields->push_back(field);
    }
    if (fields->size() != 8 || Lines(line).size() != 1 || line.find("  ") != std::string::npos) {
        return false;
    }
    const auto& f = *fields;
    // A field read by >> holds at least one character, so t[0] can be looked at without a check.
    // One leading minus is dropped: "-96" is tested as "96".
    const auto signedDigits = [](const std::string& t) {
        return AllDigits(t[0] == '-' ? t.substr(1) : t);
    };
    return AllDigits(f[0]) && f[1].size() == 2 &&
           f[1].find_first_not_of("0123456789abcdef") == std::string::npos && signedDigits(f[2]) &&
           signedDigits(f[3]) && AllDigits(f[4]) && AllDigits(f[5]) && AllDigits(f[6]) &&
           AllDigits(f[7]);
}

// The fixture of the tests that run the tool. Google Test builds a new object for each test, so a
// test gets its own copy of the data set in `data` and its own empty `out` for results. A file
// found in `out` therefore comes from that test alone, which is what the checks for files that
// must not exist rely on.
class Replay : public ::testing::Test {
  protected:
    void SetUp() override { data.CopyDataSet(); }
    // Runs the tool on this test's copy of the data. Tests that care about the directory the tool
    // starts in, or that name the script as a file, call RunProgram themselves.
    RunResult Run(const std::string& script, const std::vector<std::string>& args = {},
                  const std::vector<std::string>& env = {}) {
        return RunReplay(data.path(), script, args, env);
    }
    ScratchDir data;
    ScratchDir out;
};

// ---------------------------------------------------------------- the key script

struct BadScript {
    std::string script;
    int line;
};

class MalformedScript : public Replay, public ::testing::WithParamInterface<BadScript> {};

// The whole script has to be checked before the outputs are opened. Several cases have good lines
// ahead of the bad one, and a tool that parsed as it ran would already have created the frames and
// trace files by then.
TEST_P(MalformedScript, IsRejectedWithItsLineNumberBeforeAnythingRuns) {
    const RunResult r =
        Run(GetParam().script, {"--frames", out / "frames", "--trace", out / "trace"});
    // Status 2 stands for errors in what the tool itself was given, such as its script or options.
    // A bad RAYWALK_HEAP ends with status 1 instead, as MalformedHeap checks.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("line " + std::to_string(GetParam().line) + ":"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out / "frames"));
    EXPECT_FALSE(fs::exists(out / "trace"));
}

INSTANTIATE_TEST_SUITE_P(
    Script, MalformedScript,
    ::testing::Values(BadScript{"x 48\n", 1}, BadScript{"1\n", 1}, BadScript{"1 # no bytes\n", 1},
                      BadScript{"0 48\n1 zz\n", 2}, BadScript{"1 100\n", 1}, BadScript{"1 0x\n", 1},
                      BadScript{"1 0x100\n", 1}, BadScript{"-1 48\n", 1}, BadScript{"1.5 48\n", 1},
                      BadScript{"+1 48\n", 1}, BadScript{"2 48\n1 c8\n", 2},
                      BadScript{"# c\n\n0 48 # fine\n   \n3 4g\n", 5},
                      BadScript{"0 48\n18446744073709551616 c8\n", 2}, BadScript{"0 48 0x\n", 1},
                      // Past the largest pass number, 2^32 - 1, up to where 2^64 - 1 wrapped.
                      BadScript{"0 48\n4294967296 c8\n", 2},
                      BadScript{"0 48\n18446744073709551615 c8\n", 2},
                      BadScript{"0 48\n\t\n0 4b,cb\n", 3}),
    [](const auto& p) { return ValueName(p.param.script); });

// Text that is no key script: line ends of old Macs, binary bytes, terminal
// escapes. Each is named by its line, never taken as blank or as a pass.
INSTANTIATE_TEST_SUITE_P(
    NotText, MalformedScript,
    ::testing::Values(BadScript{"0 4d\r1 cd\r2 01 81\r", 1}, BadScript{"0 48\n1 c8\r2 4b\n", 2},
                      BadScript{"0 48\n1 c8\r", 2}, BadScript{std::string("0 48\n\0", 6), 2},
                      BadScript{std::string("0 48\0 c8\n", 10), 1},
                      BadScript{"0 48\n1 c8 \x07\n", 2}, BadScript{"0 48\f\n", 1},
                      BadScript{"0 48\v1 c8\n", 1}, BadScript{"0 48\n# \x1b[31mred\n", 2},
                      BadScript{"0 48 \x7f\n", 1},
                      BadScript{"0 48\n\xEF\xBB\xBF"
                                "1 c8\n",
                                2},
                      BadScript{"\xEF\xBB\xBF\xEF\xBB\xBF"
                                "0 48\n",
                                1}),
    [](const auto& p) { return ValueName(p.param.script); });

TEST_F(Replay, AByteOrderMarkAtTheStartIsSkipped) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: "\xBF" directly before "0 4d" would be read as one longer escape.
    const RunResult r = Run("\xEF\xBB\xBF"
                            "0 4d\r\n1 01 81\r\n",
                            {"--trace", out / "trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Holding 4d for pass 0 turns the angle one step, from 0 to 32. Esc is released in pass 1,
    // which ends the run before that pass gets a line, so one line is the whole trace.
    EXPECT_EQ(ReadFile(out / "trace"), "0 4d 96 96 32 0 192 0\n");
}

TEST_F(Replay, AScriptFileIsNamedInItsErrors) {
    WriteFile(out / "walk.keys", "0 48\n1 zz\n");
    // The tool starts in `out` and is given the bare name, so the message can be checked to quote
    // the script as the user typed it and not as a full path.
    const RunResult r =
        RunProgram({RAYWALK_REPLAY, "--data", data.path(), "walk.keys"}, out.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("'walk.keys' line 2: 'zz' is not a hexadecimal byte"), std::string::npos)
        << r.err;
}

TEST_F(Replay, ALongBadWordIsCutShortInTheMessage) {
    const RunResult r = Run("0 48 " + std::string(100000, 'f') + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 1: 'ffffffffffffffffffffffff...' is not a hexadecimal byte"),
              std::string::npos)
        << r.err.substr(0, 200);
    // The search above would still succeed if the full word were printed somewhere after the
    // shortened one. The bound on the whole output rules that out.
    EXPECT_LT(r.err.size(), 200u);
}

// A file, a device or a pipe that is far too long or not text at all is
// refused as it is read, not after it was taken into memory.
TEST_F(Replay, AScriptPastTheSizeLimitOrFromAnEndlessSourceIsRefused) {
    const std::string longFile = out / "long.keys";
    {
        // One byte over the limit. The replace swaps five characters for five, so the length stays
        // the same, and the rest is blanks, which a script may hold. Size is thus the only reason
        // to refuse this file.
        std::string text(kKeyScriptMaxBytes + 1, ' ');
        text.replace(0, 5, "0 48\n");
        WriteFile(longFile, text);
    }
    // The three sources differ in how they fail. The file is refused for its length, /dev/zero for
    // its first byte, and the pipe for its length, although each line of it is valid. A shell
    // pipeline ends with the status of its last command, so the status checked in the third case
    // is the tool's and not that of yes.
    const struct {
        std::vector<std::string> argv;
        std::string message;
    } cases[] = {
        {{RAYWALK_REPLAY, longFile}, "the key script '" + longFile + "' is too long"},
        {{RAYWALK_REPLAY, "/dev/zero"}, "key script '/dev/zero' line 1: a NUL byte"},
        {{"/bin/sh", "-c", std::string("yes '0 48 # walking' | ") + RAYWALK_REPLAY},
         "the key script (standard input) is too long"},
    };
    for (const auto& c : cases) {
        // Two of these sources have no end. A tool that first read all its input would show here
        // as timedOut, not just as a wrong status.
        const RunResult r = RunProgram(c.argv, data.path(), {}, {}, 30);
        EXPECT_FALSE(r.timedOut) << c.argv.back();
        EXPECT_EQ(r.status, 2) << c.argv.back();
        EXPECT_EQ(r.out, "") << c.argv.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(Replay, ScriptTakesCommentsBlankLinesAndEitherCaseWithOrWithoutPrefix) {
    const RunResult r = Run("  # a comment alone\n\n0 0x4D\n2\tCD  # tab, upper case\n"
                            "2 4b 0X4B\r\n3 01 81\r\n",
                            {"--trace", out / "trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The script has no line for pass 1, yet 4d stays held and the angle goes on from 32 to 64.
    // Pass 2 is given on two lines that add up: cd lets go of the right turn, then 4b turns left,
    // back to 32. The repeated 4b does not turn a second time.
    EXPECT_EQ(ReadFile(out / "trace"), "0 4d 96 96 32 0 192 0\n"
                                       "1 4d 96 96 64 0 192 0\n"
                                       "2 4b 96 96 32 0 192 0\n");
    EXPECT_EQ(ReportedFrames(r.out), 3);
}

struct BadOptions {
    std::vector<std::string> args;
};

class BadOptionsTest : public Replay, public ::testing::WithParamInterface<BadOptions> {};

TEST_P(BadOptionsTest, GiveTheUsageAndStatus2) {
    std::vector<std::string> argv = {RAYWALK_REPLAY};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    // The script on standard input would end its run in pass 0, so options that were let through
    // by mistake would show as a short run with a report on standard output, not as a tool waiting
    // for input.
    const RunResult r = RunProgram(argv, data.path(), {}, "0 01 81\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // rfind with start position 0 can match only at the very beginning, so the usage has to be the
    // first thing printed.
    EXPECT_EQ(r.err.rfind("usage: raywalk-replay", 0), 0u) << r.err;
}

// Besides missing, empty and malformed values, the list covers combinations: more than one script
// name, and --gif-scale without the --gif it belongs to. The scales 0 and 9 are whole numbers that
// lie out of range, while 2x has a good number with something after it.
INSTANTIATE_TEST_SUITE_P(Options, BadOptionsTest,
                         ::testing::Values(BadOptions{{"--passes"}}, BadOptions{{"--passes", "x"}},
                                           BadOptions{{"--passes", "-1"}},
                                           BadOptions{{"--passes", ""}}, BadOptions{{"--frames"}},
                                           BadOptions{{"--bogus"}}, BadOptions{{"one", "two"}},
                                           BadOptions{{"-", "-"}}, BadOptions{{"--data", ""}},
                                           BadOptions{{"--gif", ""}},
                                           BadOptions{{"--gif-scale", "2"}},
                                           BadOptions{{"--gif", "g", "--gif-scale", "0"}},
                                           BadOptions{{"--gif", "g", "--gif-scale", "9"}},
                                           BadOptions{{"--gif", "g", "--gif-scale", "2x"}}),
                         [](const auto& p) { return ValueName(JoinedArgs(p.param.args)); });

TEST_F(Replay, AMissingScriptOrDataDirectoryIsTheToolsError) {
    const RunResult noScript =
        RunProgram({RAYWALK_REPLAY, "--data", data.path(), out / "none.keys"}, out.path());
    EXPECT_EQ(noScript.status, 2);
    EXPECT_NE(noScript.err.find("none.keys"), std::string::npos) << noScript.err;

    // The trace is named relative to `out`, where the tool starts. The check below that it does
    // not exist shows that a missing data directory is noticed before an output is created.
    const RunResult noData =
        RunProgram({RAYWALK_REPLAY, "--data", out / "nowhere", "--trace", "trace"}, out.path(), {},
                   "0 01 81\n");
    EXPECT_EQ(noData.status, 2);
    EXPECT_NE(noData.err.find("nowhere"), std::string::npos) << noData.err;
    EXPECT_FALSE(fs::exists(out / "trace"));
}

TEST_F(Replay, ScriptFileOutputsAndDataAreNamedFromWhereTheToolStarts) {
    WriteFile(out / "walk.keys", "0 4d\n1 01 81\n");
    // The tool starts in `out` while its data lies elsewhere. The script, the trace and the frames
    // are given as relative names and must all be found in `out`; resolving them against the data
    // directory would break the reads below.
    const RunResult r = RunProgram({RAYWALK_REPLAY, "--data", data.path(), "--trace", "trace",
                                    "--frames", "frames", "walk.keys"},
                                   out.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(out / "trace"), "0 4d 96 96 32 0 192 0\n");
    // One pass is counted, but two screens are recorded. RunEnd checks this difference of one for
    // many kinds of ending.
    EXPECT_EQ(ReadFile(out / "frames").size(), 2 * kScreenBytes);
}

// ---------------------------------------------------------------- the end of a run

struct Ending {
    const char* what;
    std::string script;
    std::vector<std::string> args;
    // The passes the run counts. The closing report shows this number, the trace has as many
    // lines, and the frames file holds one screen more.
    long frames;
};

class RunEnd : public Replay, public ::testing::WithParamInterface<Ending> {};

// Runs each ending through the tool, then works out the same end in this process with the key
// script functions, so that the two ways of finding the last frame cannot drift apart.
TEST_P(RunEnd, WritesOneFrameMoreThanItCounts) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--frames", out / "frames", "--trace", out / "trace"});
    const RunResult r = Run(GetParam().script, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReportedFrames(r.out), GetParam().frames) << r.out;
    // Even a run of no passes records one screen: the empty script has a count of 0 and a file of
    // 1 * kScreenBytes.
    EXPECT_EQ(ReadFile(out / "frames").size(), (GetParam().frames + 1) * kScreenBytes);
    EXPECT_EQ(Lines(ReadFile(out / "trace")).size(), static_cast<size_t>(GetParam().frames));
    // The last frame a walk watched shows is the run's last (End goes there).
    std::string error;
    // The parsed script is kept as state of the key script module, where KeyScriptEndPass and
    // KeyScriptLastFrame find it. That is why ResetKeyScript follows at the end, or the script
    // would still be there for later tests in this process.
    ASSERT_TRUE(ParseKeyScript(GetParam().script, "script", &error)) << error;
    // With --passes the number after it is the end; without it the script decides. The cases that
    // use the option give its value as the next argument, so std::next can be read.
    const auto passes = std::find(args.begin(), args.end(), "--passes");
    const uint64_t end =
        passes == args.end() ? KeyScriptEndPass() : std::stoull(*std::next(passes));
    EXPECT_EQ(KeyScriptLastFrame(end), static_cast<uint64_t>(GetParam().frames));
    ResetKeyScript();
}

// Without an Esc release the run goes on through the last pass named: "5 cb" gives passes 0 to 5,
// so 6. A release of Esc in pass N ends the run with N counted, but only as the last byte of its
// pass: in "2 81 1e" the 1e comes after it, and the run goes on to pass 4. With --passes 2, passes
// 0 and 1 are made, and the bytes of pass 2 are not reached.
INSTANTIATE_TEST_SUITE_P(
    Replay, RunEnd,
    ::testing::Values(
        Ending{"empty script", "", {}, 0}, Ending{"comments only", "# nothing\n\n", {}, 0},
        Ending{"empty script, --passes", "", {"--passes", "4"}, 4},
        Ending{"one past the last pass", "0 4b\n5 cb\n", {}, 6},
        Ending{"Esc released in the script", "0 4b\n3 01 81\n9 cb\n", {}, 3},
        Ending{"release after a later byte", "2 81 1e\n4 01 81\n", {}, 4},
        Ending{"--passes cuts the script", "0 4b\n10 01 81\n", {"--passes", "3"}, 3},
        Ending{"--passes after the bytes of its pass", "2 4b\n", {"--passes", "2"}, 2},
        Ending{"--passes 0", "0 4b\n", {"--passes", "0"}, 0},
        Ending{"the largest pass number", "0 4b\n4294967295 cb\n", {"--passes", "2"}, 2}),
    NamedByWhat());

// The example of the key script's documentation: hold Up, then Left, tap Esc.
TEST_F(Replay, TraceHasOneLinePerPassInItsFormat) {
    const RunResult r = Run("0  48      # hold Up from the first pass on\n"
                            "20 c8      # release it before pass 20\n"
                            "20 4b      # hold Left\n"
                            "50 cb\n"
                            "60 01 81   # tap Esc\n",
                            {"--trace", out / "trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReportedFrames(r.out), 60);
    const std::vector<std::string> lines = Lines(ReadFile(out / "trace"));
    ASSERT_EQ(lines.size(), 60u);
    std::vector<std::string> f;
    for (size_t p = 0; p < lines.size(); ++p) {
        ASSERT_TRUE(IsTraceLine(lines[p], &f)) << lines[p];
        EXPECT_EQ(std::stoul(f[0]), p);
        // The scan column keeps the latest key while it is held. Pass 20 has both c8 and 4b, so it
        // already shows 4b, and after cb the column falls back to 00.
        const char* scan = p < 20 ? "48" : p < 50 ? "4b" : "00";
        EXPECT_EQ(f[1], scan) << lines[p];
        // Turning left from 0 wraps round the full circle of 1920. Pass 20 gives 1920 - 32 * 1 =
        // 1888 and pass 49 gives 1920 - 32 * 30 = 960, where the angle stays once the key is up.
        // The subtraction of 19 is unsigned but cannot wrap, since p is at least 20 here.
        const long angle =
            p < 20 ? 0 : (1920 - 32 * static_cast<long>(std::min<size_t>(p, 49) - 19));
        EXPECT_EQ(std::stol(f[4]), angle) << lines[p];
        EXPECT_EQ(f[5] + " " + f[6] + " " + f[7], "0 192 0");
    }
    EXPECT_EQ(lines[0].rfind("0 48 ", 0), 0u);
}

TEST_F(Replay, DarknessStepsShowInTheTrace) {
    const RunResult r = Run("0 4e\n8 4a\n9 01 81\n", {"--trace", out / "trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(ReadFile(out / "trace"));
    ASSERT_EQ(lines.size(), 9u);
    // Ceiling and floor follow the darkness d as 192 + 4d and 2d: 196 and 2 at step 1, 220 and 14
    // at step 7. Pass 7 repeats pass 6 because 7 is the darkest step, and in pass 8 the other key
    // takes it back to 6.
    EXPECT_EQ(lines[0], "0 4e 96 96 0 1 196 2");
    EXPECT_EQ(lines[6], "6 4e 96 96 0 7 220 14");
    EXPECT_EQ(lines[7], "7 4e 96 96 0 7 220 14");
    EXPECT_EQ(lines[8], "8 4a 96 96 0 6 216 12");
}

TEST_F(Replay, FramesAreTheSameForTheSameScript) {
    const std::string script = "0 48\n5 4d\n9 01 81\n";
    ASSERT_EQ(Run(script, {"--frames", out / "a"}).status, 0);
    ASSERT_EQ(Run(script, {"--frames", out / "b"}).status, 0);
    const std::string a = ReadFile(out / "a");
    EXPECT_EQ(a.size(), 10 * kScreenBytes);
    // Compared inside EXPECT_TRUE so that a difference does not print two recordings of ten
    // screens each.
    EXPECT_TRUE(a == ReadFile(out / "b"));
}

// ---------------------------------------------------------------- PNG frames

TEST_F(Replay, PngFramesAreTheRecordedFramesInThePalettesColours) {
    const RunResult r =
        Run("0 4e\n1 ce\n2 01 81\n", {"--png", out / "png", "--frames", out / "frames"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string frames = ReadFile(out / "frames");
    ASSERT_EQ(frames.size(), 3 * kScreenBytes);
    // Two passes make three frames, numbered 0 to 2, so a picture with number 3 would be one too
    // many.
    EXPECT_FALSE(fs::exists(out / "png/frame-00003.png"));
    for (int f = 0; f < 3; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "png/frame-%05d.png", f);
        const Picture picture = ReadFramePng(out / name);
        ASSERT_TRUE(picture.ok) << name << " is not a 320 x 200 RGB picture";
        // One colour per palette index, each channel a 6-bit value widened.
        int colourOf[256][3];
        // -1 marks an index not met yet. The table starts afresh for each picture, so an index
        // must keep one colour within a frame, while nothing is demanded between frames.
        std::fill(&colourOf[0][0], &colourOf[0][0] + 768, -1);
        for (uint32_t i = 0; i < kScreenBytes; ++i) {
            // char may be signed, and an index above 127 would then become negative and reach
            // outside the table.
            const uint8_t index = static_cast<uint8_t>(frames[f * kScreenBytes + i]);
            for (int c = 0; c < 3; ++c) {
                const int value = picture.rgb[3 * i + c];
                const int v6 = value >> 2;
                // Widening puts the top two of the six bits into the low end again, so that 0
                // stays 0 and 63 becomes 252 | 3 = 255. A channel of 129 would fail: its upper six
                // bits are 32, which widen to 130.
                ASSERT_EQ(value, (v6 << 2) | (v6 >> 4)) << name << " pixel " << i;
                if (colourOf[index][c] < 0) {
                    colourOf[index][c] = value;
                }
                ASSERT_EQ(colourOf[index][c], value) << name << " index " << int{index};
            }
        }
    }
}

// ---------------------------------------------------------------- the program through the tool

// What start-up leaves of a far heap after the first frame, measured in-process.
class Measured : public Replay {
  protected:
    void SetUp() override {
        Replay::SetUp();
        // The engine runs inside the test process here, so it is this process that has to stand in
        // the data directory. The old directory is kept for TearDown.
        home_ = fs::current_path();
        fs::current_path(data.path());
    }
    void TearDown() override {
        // Leaves the scratch directory before the fixture, and with it the directory object, is
        // destroyed. The far heap then goes back to its default size, and the tables filled from
        // the measured one are reset.
        fs::current_path(home_);
        PlatformInit(kFarHeapDefault);
        ResetTables();
    }
    uint32_t FreeKiBAfterTheFirstFrame(uint32_t capacity) {
        PlatformInit(capacity);
        StartUp();
        PlaceAtStart();
        CastFrame();
        // Taken after one frame is cast and before ShutDown, the same moment the report speaks of.
        // The shift rounds down to whole KiB, so up to 1023 bytes are dropped.
        const uint32_t kib = FarCoreLeft() >> 10;
        ShutDown();
        return kib;
    }

  private:
    fs::path home_;
};

TEST_F(Measured, ReportShowsTheMemoryLeftAfterTheFirstFrame) {
    // The largest heap too: its KiB need 22 bits.
    for (const uint32_t capacity : {kFarHeapDefault, 400000u, 4294967295u}) {
        const uint32_t kib = FreeKiBAfterTheFirstFrame(capacity);
        const std::vector<std::string> env = {"RAYWALK_HEAP=" + std::to_string(capacity)};
        // For the default capacity the variable is left out altogether, which also checks that the
        // tool starts with kFarHeapDefault when nothing is set.
        const RunResult r =
            Run("2 01 81\n", {}, capacity == kFarHeapDefault ? std::vector<std::string>{} : env);
        ASSERT_EQ(r.status, 0) << r.err;
        const ClosingReport report = ParseClosingReport(r.out);
        ASSERT_TRUE(report.ok) << r.out;
        EXPECT_EQ(report.memoryKiB, kib) << "capacity " << capacity;
        EXPECT_EQ(report.frames, 2u);
    }
}

TEST_F(Replay, ReportOfARunWithNoFramesShowsARateOfZero) {
    const RunResult r = Run("0 01 81\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // With no frames there is nothing to divide, and the rate must still print as a plain zero.
    // The leading line break in the text makes sure the count stands at the start of a line.
    EXPECT_NE(r.out.find("\nFrames: 0\nFrame rate:   0.00 f/s\n"), std::string::npos) << r.out;
}

class MalformedHeap : public Replay, public ::testing::WithParamInterface<const char*> {};

TEST_P(MalformedHeap, IsAClearErrorBeforeAnythingRuns) {
    const RunResult r =
        Run("0 01 81\n", {"--trace", out / "trace"}, {std::string("RAYWALK_HEAP=") + GetParam()});
    // Status 1, not the 2 of a bad script or option. The trace must be missing as well, so the
    // heap size has to be checked before the outputs are opened.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("RAYWALK_HEAP"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out / "trace"));
}

// The value must be decimal digits and nothing else. Set but empty is an error, not a request for
// the default, and signs and blanks, which strtoul would take, are refused. 4294967296 is one more
// than the largest size that Measured runs with; the last value does not fit 64 bits either.
INSTANTIATE_TEST_SUITE_P(Heap, MalformedHeap,
                         ::testing::Values("", "abc", "-5", "+5", " 5", "5 ", "12k", "0x100",
                                           "4294967296", "99999999999999999999999"),
                         [](const auto& p) { return ValueName(p.param); });

} // namespace
