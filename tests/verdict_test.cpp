// verdict_test.cpp: recordings that say what their walk showed, and
// raywalk-replay --verify's verdict on them: what a recording's comment lines
// are read as, the verdict's wording, and the tool's three outcomes end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dataset_hash.h"
#include "common/keyscript.h"
#include "common/verdict.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"
#include "report.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// The last key line, at pass 44, is the quit, so the walk shows frames 0 to 44. That is the 45
// frames the verdicts below count, and changing any pass here changes those expected texts too.
// Tests edit this text by whole lines, so each line must stay unique and end in a newline.
const std::string kWalk = "0 48\n20 c8 4d\n31 cd 4e\n35 ce\n44 01 81\n";

// A failure is reported with EXPECT_, as gtest's ASSERT_ needs a function that returns void. The
// helper therefore goes on and still returns a string after a failed hash, in a test already
// marked as failed.
std::string DataSetHex(const std::string& dir) {
    Sha256Digest digest{};
    std::string error;
    EXPECT_TRUE(DataSetSha256(dir, &digest, &error)) << error;
    return Sha256Hex(digest);
}

// KEYS as a recording of a walk on the data set in DIR: the opening comment,
// and the closing line from raywalk-replay's own PNGs of the walk (the frames
// counted, the last one's RGB rows hashed here), without the hash of every
// frame (as recordings were made before it; window/program_test.cpp has
// recordings with it).
std::string RecordingOf(const std::string& keys, const std::string& dir,
                        const std::string& version = RAYWALK_TEST_VERSION) {
    // The pictures go to a directory of their own, so the count below starts from an empty one and
    // sees only this run's frames.
    ScratchDir png;
    const RunResult r = RunReplay(dir, keys, {"--png", png.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    size_t frames = 0;
    // Counts upwards from frame 0 and stops at the first name that is not there. Numbers are
    // padded with zeros to five digits: frame 44 has two digits, gets three zeros and is looked
    // for as frame-00044.png.
    while (fs::exists(png / ("frame-" + std::string(5 - std::to_string(frames).size(), '0') +
                             std::to_string(frames) + ".png"))) {
        ++frames;
    }
    char last[32];
    // Frames are numbered from 0, so the last one is the count less one: 45 frames end with
    // frame-00044.png.
    std::snprintf(last, sizeof last, "frame-%05zu.png", frames - 1);
    const Picture picture = ReadFramePng(png / last);
    EXPECT_TRUE(picture.ok);
    return "# raywalk " + version +
           " key script, recorded for a test\n# data set SHA-256: " + DataSetHex(dir) +
           "\n# frame rate: 35 frames a second (RAYWALK_FPS)\n" + keys +
           "# end: " + std::to_string(frames) + " frames shown, the last one's SHA-256 " +
           Sha256Hex(Sha256(picture.rgb.data(), picture.rgb.size())) + "\n";
}

// Only the first match is replaced, so FROM has to be long enough to hit the intended place. A
// FROM that is not found fails the test and gives the text back unchanged; otherwise a case could
// go on testing an unedited recording unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// DATA is the set a recording is made on, OUT the working directory of the runs and the home of
// walk.keys. Keeping them apart leaves the data set, and so its hash, untouched by what a test
// writes.
class Verify : public ::testing::Test {
  protected:
    void SetUp() override { data.CopyDataSet(); }
    // The set to verify on is a parameter, not always the fixture's own, so a recording can be
    // replayed on a different one. Each call overwrites walk.keys, and the last one written stays
    // there for a test to use again by its bare name.
    RunResult Run(const std::string& recording, const std::string& dir) {
        WriteFile(out / "walk.keys", recording);
        return RunProgram({RAYWALK_REPLAY, "--data", dir, "--verify", out / "walk.keys"},
                          out.path());
    }
    ScratchDir data;
    ScratchDir out;
};

// ---------------------------------------------------------------- end to end

TEST_F(Verify, ARecordingThatHoldsIsVerifiedInOneLineWithTheReportOnStandardError) {
    const RunResult r = Run(RecordingOf(kWalk, data.path()), data.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "verified: 45 frames, the last one identical (the recording holds no hash "
                     "of every frame)\n");
    // The closing report's figure is 44 where the verdict says 45: the verdict counts every
    // picture shown, frame 0 included.
    EXPECT_EQ(ParseClosingReport(r.err).frames, 44u) << r.err;
    // To a standard output that cannot be written: the tool's status, not the verdict's.
    WriteFile(out / "walk.keys", RecordingOf(kWalk, data.path()));
    // The shell is there only to redirect standard output: the "sh" after the command text becomes
    // $0 and the rest "$@". Through exec the tool takes the shell's place, so the status seen is
    // its own. Every write to /dev/full fails for lack of space, which must give 2 although the
    // walk itself holds.
    const RunResult full =
        RunProgram({"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh", RAYWALK_REPLAY, "--data",
                    data.path(), "--verify", out / "walk.keys"},
                   out.path());
    EXPECT_EQ(full.status, 2) << full.err;
    EXPECT_NE(full.err.find("raywalk-replay: cannot write '-': No space left on device\n"),
              std::string::npos)
        << full.err;
}

TEST_F(Verify, OnAnotherDataSetTheDataSetIsNamedFirst) {
    const std::string recording = RecordingOf(kWalk, data.path());
    ScratchDir other;
    other.CopyDataSet();
    // The second set starts as an equal copy and differs in one map cell, the last "00" in the
    // file. That is enough to change the set's hash while the walk's pictures stay the same, so
    // the verdict must be "differs" with an identical last frame.
    std::string map = ReadFile(other / "world.map");
    map.replace(map.rfind("00"), 2, "01"); // a wall where there was none, far from the walk
    WriteFile(other / "world.map", map);
    const std::string mine = DataSetHex(data.path()).substr(0, 4);
    const std::string theirs = DataSetHex(other.path()).substr(0, 4);
    // The expected text is built from four digits of each hash. The verdict prints more when four
    // do not tell the two apart, so an edit to the map that left them equal would make this
    // expectation wrong.
    ASSERT_NE(mine, theirs) << "the test wants sets told apart by four digits";
    const RunResult r = Run(recording, other.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "differs: recorded on data set " + mine + "\u2026, this is " + theirs +
                         "\u2026; 45 frames, the last one identical\n");
    // Replayed there without --verify: a word on standard error, the run and its status as ever.
    const RunResult replayed = RunProgram(
        {RAYWALK_REPLAY, "--data", other.path(), "--gif", "walk.gif", "walk.keys"}, out.path());
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "raywalk-replay: note: 'walk.keys' was recorded on data set " + mine +
                                "\u2026, this is " + theirs + "\u2026: its frames may differ\n");
    // The same script on its own set must leave standard error empty, which shows that the note
    // depends on the data set and is not printed for every recording.
    EXPECT_EQ(RunProgram({RAYWALK_REPLAY, "--data", data.path(), "walk.keys"}, out.path()).err, "")
        << "nothing on the set it was recorded on";
}

TEST_F(Verify, AChangedKeyLineDiffersInItsFrames) {
    const std::string recording = RecordingOf(kWalk, data.path());
    // Each case edits only a key line and leaves the closing line as recorded. The turn keeps its
    // pass, so the count stays 45 and only the picture changes. The later quits would show more
    // than 45 frames; the one at pass 4294967294 can only finish in reasonable time because the
    // replay stops once it is past the recorded count.
    const struct {
        const char* what;
        std::string recording;
        std::string verdict;
    } cases[] = {
        {"a turn the other way", Replaced(recording, "20 c8 4d\n", "20 c8 4b\n"),
         "differs: 45 frames, the last one differs (recorded "},
        // Stopped as the replay goes past the frames recorded, however far its keys go.
        {"the quit later", Replaced(recording, "44 01 81\n", "50 01 81\n"),
         "differs: 45 frames recorded, the replay goes on past them\n"},
        {"the quit at the last pass there is",
         Replaced(recording, "44 01 81\n", "4294967294 01 81\n"),
         "differs: 45 frames recorded, the replay goes on past them\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = Run(c.recording, data.path());
        EXPECT_EQ(r.status, 1) << c.what << r.err;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The first case needs it, as the hash digits that follow "recorded" depend on the
        // pictures.
        EXPECT_EQ(r.out.rfind(c.verdict, 0), 0u) << c.what << ": " << r.out;
        EXPECT_EQ(Lines(r.out).size(), 1u) << r.out;
    }
}

TEST_F(Verify, AnotherVersionIsNamedOnlyWhenTheWalkDiffers) {
    // The older version stands only in the opening comment; the frames come from the tool under
    // test. The walk therefore holds, and the verdict does not mention the version.
    const std::string older = RecordingOf(kWalk, data.path(), "0.9.0");
    RunResult r = Run(older, data.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "verified: 45 frames, the last one identical (the recording holds no hash "
                     "of every frame)\n");
    // A quit at pass 40 shows frames 0 to 40, so 41 against the 45 the closing line still claims.
    // Now that the walk differs, the version is named ahead of the frames.
    r = Run(Replaced(older, "44 01 81\n", "40 01 81\n"), data.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "differs: recorded with raywalk 0.9.0, this is " RAYWALK_TEST_VERSION
                     "; 45 frames recorded, 41 shown\n");
}

// A script that cannot be checked is the tool's mistake: one line on standard
// error, status 2, and nothing runs.
TEST_F(Verify, ARecordingCutShortOrWrittenByHandCannotBeChecked) {
    const std::string recording = RecordingOf(kWalk, data.path());
    // Everything from the closing line on is dropped, as in a recording that stopped before it was
    // finished; the opening comment and all keys remain.
    const std::string cut = recording.substr(0, recording.find("# end:"));
    const struct {
        const char* what;
        std::string script;
        std::string why;
    } cases[] = {
        {"cut short", cut, "no closing line"},
        {"written by hand", kWalk, "no closing line"},
        {"a closing line gone wrong", Replaced(recording, " frames shown,", " frames,"),
         "line 9: a closing line is '# end: "},
        {"keys after the closing line", recording + "50 48\n",
         "line 9: key lines follow the closing line"},
        {"no data set", Replaced(recording, "# data set SHA-256: ", "# data: "),
         "the opening comment does not give the data set's SHA-256"},
    };
    for (const auto& c : cases) {
        const RunResult r = Run(c.script, data.path());
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(
            r.err.rfind("raywalk-replay: cannot verify '" + out / "walk.keys" + "': " + c.why, 0),
            0u)
            << c.what << ": " << r.err;
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    }
}

TEST_F(Verify, AStartUpFailureIsAWalkThatDidNotStart) {
    const std::string recording = RecordingOf(kWalk, data.path());
    // The file goes only after the recording is made, since making it needs a whole data set. From
    // then on the set can be neither hashed nor started on.
    fs::remove(data / "world.map");
    const RunResult r = Run(recording, data.path());
    // A walk that fails to start counts as a difference, status 1, and not as a script that cannot
    // be checked, status 2. The verdict goes to standard output and the cause, with the file's
    // name, to standard error.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("differs: recorded on data set ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(", this one cannot be read; the walk did not start\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("world.map"), std::string::npos) << r.err;
}

TEST_F(Verify, IsNotForTheScriptArgumentNorForAnotherEnd) {
    WriteFile(out / "walk.keys", RecordingOf(kWalk, data.path()));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--verify", out / "walk.keys", "-"},
          std::vector<std::string>{"--verify", out / "walk.keys", "--passes", "3"},
          std::vector<std::string>{"--verify"}}) {
        // The arguments under test come last, so that in the third case --verify really ends the
        // command line and has no value.
        std::vector<std::string> argv = {RAYWALK_REPLAY, "--data", data.path()};
        argv.insert(argv.end(), args.begin(), args.end());
        const RunResult r = RunProgram(argv, out.path());
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.out, "");
    }
}

// ---------------------------------------------------------------- the lines and the wording

// The script as keyscript.h reads it, then what verdict.h makes of it.
RecordedWalk Read(const std::string& script) {
    std::string error;
    EXPECT_TRUE(ParseKeyScript(script, "test", &error)) << error;
    // ReadRecordedWalk takes no argument: it works on what the latest ParseKeyScript left behind.
    // The parse has to come first, and each call of Read replaces the script before it.
    return ReadRecordedWalk();
}

// Made-up hashes with the right shape, 64 lower-case hex digits. Different letters make it plain
// in a verdict which of the two was printed.
const std::string kSet(64, 'a');
const std::string kFrame(64, 'b');
const std::string kHeader = "# raywalk 1.0.0 key script, recorded today\n"
                            "# data set SHA-256: " +
                            kSet + "\n";
const std::string kClosing = "# end: 7 frames shown, the last one's SHA-256 " + kFrame + "\n";

TEST(RecordedWalkLines, AreReadFromTheOpeningCommentAndTheClosingLine) {
    // The script opens with a UTF-8 byte order mark and its closing line is indented by two
    // spaces; neither may keep the lines from being recognised.
    const RecordedWalk walk = Read("\xEF\xBB\xBF" + kHeader + "0 48\n6 01 81\n  " + kClosing);
    EXPECT_TRUE(walk.told);
    EXPECT_EQ(walk.problem, "");
    EXPECT_EQ(walk.version, "1.0.0");
    EXPECT_EQ(walk.dataSet, kSet);
    EXPECT_EQ(walk.frames, 7u);
    EXPECT_EQ(walk.lastFrame, kFrame);
    // A comment behind a key on the same line is not a recording's line, so the script tells
    // nothing at all. That differs from a recording with a fault, which is told and has a problem.
    EXPECT_FALSE(Read("0 48 # data set SHA-256: " + kSet + "\n").told);
    // A data set line after a key line is no part of the opening comment.
    EXPECT_EQ(
        Read("# raywalk 1.0.0 key script\n0 48\n# data set SHA-256: " + kSet + "\n" + kClosing)
            .problem,
        "the opening comment does not give the data set's SHA-256");
}

TEST(RecordedWalkLines, AMalformedOneIsNamedByItsLine) {
    const struct {
        std::string script;
        std::string problem;
    } cases[] = {
        {kHeader + "0 48\n" + kClosing + kClosing, "line 5: a second closing line"},
        {kHeader + "0 48\n# end: 0 frames shown, the last one's SHA-256 " + kFrame + "\n",
         "line 4: a walk shows at least one frame"},
        {kHeader + "0 48\n# end: 7 frames shown, the last one's SHA-256 " + kFrame + "0\n",
         "line 4: a closing line is '# end: N frames shown, the last one's SHA-256 HEX'"},
        {kHeader + "0 48\n# end: 7 frames shown, the last one's SHA-256 " + std::string(64, 'B') +
             "\n",
         "line 4: a closing line is '# end: N frames shown, the last one's SHA-256 HEX'"},
        {kHeader + "0 48\n# end: x frames shown, the last one's SHA-256 " + kFrame + "\n",
         "line 4: a closing line is '# end: N frames shown, the last one's SHA-256 HEX'"},
        {"# raywalk 1.0.0 key script\n# data set SHA-256: abc\n0 48\n" + kClosing,
         "line 2: the data set's SHA-256 is not 64 hex digits"},
        {"# made by hand\n# data set SHA-256: " + kSet + "\n0 48\n" + kClosing,
         "the opening comment does not give the version ('# raywalk VERSION key script')"},
        {kHeader + "0 48\n# every frame's XXH3-64: 1:0123456789abcdef 3:0123456789abcdef\n" +
             kClosing,
         "line 4: the line of every frame's hash is '# every frame's XXH3-64: 1:HEX 2:HEX "
         "4:HEX ... N:HEX'"},
        {kHeader + "0 48\n# every frame's XXH3-64: 1:0123456789abcdef 2:0123456789ABCDEF\n" +
             kClosing,
         "line 4: the line of every frame's hash is '# every frame's XXH3-64: 1:HEX 2:HEX "
         "4:HEX ... N:HEX'"},
        {kHeader + "0 48\n# every frame's XXH3-64: 1:0123456789abcdef 2:0123456789abcdef\n" +
             kClosing,
         "the hash of every frame counts 2 frames, the closing line 7"},
        {kHeader + "# every frame's XXH3-64: 1:0123456789abcdef\n0 48\n" + kClosing,
         "line 3: key lines follow the line of every frame's hash"},
    };
    for (const auto& c : cases) {
        const RecordedWalk walk = Read(c.script);
        EXPECT_TRUE(walk.told);
        EXPECT_EQ(walk.problem, c.problem) << c.script;
        // The replay passed in matches on every count: same set, 7 frames, same last frame. Status
        // 2 therefore comes from the recording's problem alone, which must win over any
        // comparison.
        EXPECT_EQ(JudgeReplay(walk, kSet, 7, kFrame).status, 2);
    }
}

// The frame rate a played walk keeps to (the window's and the page's): the
// first "frame rate" line's number, at most the pace's limit; else the default.
TEST(RecordedWalkLines, TheFrameRateIsTheFirstFrameRateLinesNumber) {
    // A written 0 is a rate of its own and is kept, while a line without a number, or worded
    // otherwise, falls back to the default. A number too long for any integer type ends at the
    // limit instead of wrapping round.
    const struct {
        const char* lines;
        uint32_t rate;
    } kCases[] = {
        {"", kFramePaceDefault},
        {"# frame rate: 70 frames a second (RAYWALK_FPS)\n", 70},
        {"# frame rate: 5000 frames a second\n", kFramePaceMax},
        {"# frame rate: 99999999999999999999999 frames a second\n", kFramePaceMax},
        {"# frame rate: 0 frames a second\n", 0},
        {"# frame rate: as fast as the window could show (RAYWALK_FPS)\n", kFramePaceDefault},
        {"# frame rate: 70 a second\n", kFramePaceDefault},
        {"# frame rate: 20 frames a second\n# frame rate: 70 frames a second\n", 20},
        {"#frame rate: 70 frames a second\n", kFramePaceDefault},
    };
    for (const auto& c : kCases) {
        // Called for its parse alone, with the result dropped: RecordedFrameRate reads the script
        // parsed last.
        Read(kHeader + c.lines + "0 48\n");
        EXPECT_EQ(RecordedFrameRate(kFramePaceDefault), c.rate) << c.lines;
    }
}

TEST(VerdictWording, NamesTheDataSetThenTheVersionThenTheFrames) {
    RecordedWalk walk = Read(kHeader + "0 48\n" + kClosing);
    // Shares its first four digits with kSet and parts from it at the fifth, 9 against a, so the
    // verdict has to print five digits of each. The 59 further digits bring it to the full 64.
    const std::string near = "aaaa9" + std::string(59, 'a');
    const std::string version = RAYWALK_TEST_VERSION;
    // The walk was recorded with 1.0.0, and all three texts name that version, so they hold only
    // while the version under test is a different one.
    const struct {
        std::string dataSet;
        uint64_t frames;
        std::string lastFrame;
        int status;
        std::string text;
    } cases[] = {
        {kSet, 7, std::string(64, 'c'), 1,
         "differs: recorded with raywalk 1.0.0, this is " + version +
             "; 7 frames, the last one differs (recorded bbbb\u2026, this is cccc\u2026)"},
        {"ffff" + kSet.substr(4), 9, kFrame, 1,
         "differs: recorded on data set aaaa\u2026, this is ffff\u2026; recorded with raywalk "
         "1.0.0, this is " +
             version + "; 7 frames recorded, 9 shown"},
        // Four digits, or as many as tell the two apart.
        {near, 7, kFrame, 1,
         "differs: recorded on data set aaaaa\u2026, this is aaaa9\u2026; recorded with raywalk "
         "1.0.0, this is " +
             version + "; 7 frames, the last one identical"},
    };
    for (const auto& c : cases) {
        const Verdict verdict = JudgeReplay(walk, c.dataSet, c.frames, c.lastFrame);
        EXPECT_EQ(verdict.status, c.status);
        EXPECT_EQ(verdict.text, c.text);
    }
    walk.version = version;
    EXPECT_EQ(JudgeReplay(walk, kSet, 7, kFrame).text,
              "verified: 7 frames, the last one identical (the recording holds no hash of every "
              "frame)");
}

// Seven frames, frame F of them (if any) not as the others.
std::string ClosingLinesOf(int changed) {
    // The running hash is shared state, so it is started afresh or frames of an earlier call would
    // count too. On return it holds these seven frames, which JudgeReplay then takes as the
    // replay's.
    StartFramesHash();
    for (int frame = 0; frame < 7; ++frame) {
        // A frame is one flat colour, 1 for the changed frame and 0 for the others. With -1 no
        // frame matches and all seven are alike.
        std::fill(std::begin(vgaFrame), std::end(vgaFrame), frame == changed ? 1 : 0);
        AddFrameToHash();
    }
    // The last frame's hash is given as kFrame whatever was drawn, so a changed frame shows up
    // only in the hash of every frame. The "# " here serves the first line; the text returned
    // brings its own for the second.
    return "# " + RecordingClosingLine(7, kFrame) + "\n";
}

// The hash of every frame tells a replay whose last frame is identical, but
// not every one, and where the frames first differ.
TEST(VerdictWording, TheHashOfEveryFrameSaysWhereTheFramesFirstDiffer) {
    const std::string version = RAYWALK_TEST_VERSION;
    // With the version under test in the header, no verdict below has a version part and the texts
    // speak of frames only.
    const std::string header = Replaced(kHeader, "1.0.0", version);
    const std::string lines = ClosingLinesOf(-1);
    EXPECT_EQ(lines.rfind("# every frame's XXH3-64: 1:", 0), 0u) << lines;
    EXPECT_NE(lines.find(" 2:"), std::string::npos);
    EXPECT_NE(lines.find(" 4:"), std::string::npos);
    EXPECT_NE(lines.find(" 7:"), std::string::npos);
    EXPECT_NE(lines.find("\n" + kClosing), std::string::npos) << "the end line as it was";
    const RecordedWalk walk = Read(header + "0 48\n" + lines);
    ASSERT_EQ(walk.problem, "");
    // Hashes are kept after 1, 2, 4 and all 7 frames, hence four.
    ASSERT_EQ(walk.frameHashes.size(), 4u);
    // Each hash covers all frames up to its count, so the first one that disagrees bounds the
    // change. With frame 2 changed, the hashes after 1 and 2 agree and the one after 4 does not:
    // frames 2 to 3. With frame 5 changed, 4 agrees and 7 does not: frames 4 to 6.
    const struct {
        int changed;
        int status;
        std::string text;
    } cases[] = {
        {-1, 0, "verified: 7 frames, every one identical"},
        {0, 1,
         "differs: 7 frames, the last one identical, not every one; frame 0 is the first "
         "that differs"},
        {2, 1,
         "differs: 7 frames, the last one identical, not every one; the first that "
         "differs is one of frames 2 to 3"},
        {5, 1,
         "differs: 7 frames, the last one identical, not every one; the first that "
         "differs is one of frames 4 to 6"},
    };
    for (const auto& c : cases) {
        // Must run before JudgeReplay, which compares the running hash left here with the hashes
        // WALK took from the script; the returned lines are not needed.
        ClosingLinesOf(c.changed); // the replay's frames
        const Verdict verdict = JudgeReplay(walk, kSet, 7, kFrame);
        EXPECT_EQ(verdict.status, c.status) << c.changed;
        EXPECT_EQ(verdict.text, c.text);
    }
    // Fewer frames shown: where they first differ, as far as both go.
    ClosingLinesOf(1);
    // With frame 1 changed, the hash after 1 frame agrees and the one after 2 does not. Only one
    // frame lies between, so it is named exactly, even though the frame counts differ as well.
    EXPECT_EQ(JudgeReplay(walk, kSet, 6, kFrame).text,
              "differs: 7 frames recorded, 6 shown; frame 1 is the first that differs");
}

} // namespace
