// inputs_test.cpp: what the programs read and write from outside, end to end:
// data files that are not regular files, bitmaps.def's size limit, names
// shown with their control characters escaped, finding the data set, the
// command lines, and raywalk-replay's outputs when a write fails.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "report.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// The n-th name (0-based) of the data set's bitmaps.def.
std::string DefName(int n) {
    // Splitting with `>>` means the layout of the file doesn't matter, only the order of its
    // names: n = 2 reads three words and returns the third. Past the end of the file a read fails
    // and leaves `name` as it was, so the last name comes back.
    std::istringstream text(ReadFile(std::string(RAYWALK_DATA_DIR) + "/bitmaps.def"));
    std::string name;
    for (int i = 0; i <= n; ++i) {
        text >> name;
    }
    return name;
}

// The old file must go first, since mkfifo fails on a path that exists. A FIFO that nobody writes
// to blocks an ordinary open for reading, which is how a program could hang on it. The assertion
// leaves this helper only, not the test that called it.
void MakeFifo(const std::string& path) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
}

// It is bind that creates the file, and it fails if the path is already taken, hence the removal.
// Unlike a FIFO, a socket file can't be opened with an ordinary open at all, so it tests an
// immediate failure and not a wait.
void MakeSocket(const std::string& path) {
    fs::remove(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. Strictly less leaves room for the terminating zero, which
    // the copy below takes along with its `+ 1`.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd); // the socket file stays
}

// This one opens without trouble and then never ends, so a program that only checked whether the
// open worked would go on reading.
void LinkToZeros(const std::string& path) {
    fs::remove(path);
    fs::create_symlink("/dev/zero", path);
}

// ---------------------------------------------------------------- special files

struct SpecialFile {
    const char* what;
    // A name relative to the data directory. It is a function because some names come out of
    // bitmaps.def through DefName.
    std::function<std::string()> file; // the data file replaced
    std::function<void(const std::string&)> make;
    // True sends the message to standard output, false to standard error. The other stream must
    // then be empty.
    bool onStdout;       // the message's stream
    std::string message; // the whole message; empty: the program runs
};

class NotARegularFile : public ::testing::TestWithParam<SpecialFile> {};

// Each is refused as a missing file would be, and nothing waits on it.
TEST_P(NotARegularFile, IsRefusedLikeAMissingFile) {
    // The special file takes the place of one file in a scratch copy, so the data set that the
    // other tests read stays whole.
    ScratchDir data;
    data.CopyDataSet();
    GetParam().make(data / GetParam().file());
    const RunResult r =
        RunProgram({RAYWALK_REPLAY, "--data", data.path(), "-"}, data.path(), {}, "2 01 81\n", 20);
    // Fatal, so that a hang is reported as a hang and not as a wrong status or missing text
    // further down.
    ASSERT_FALSE(r.timedOut) << "the program waited on the file";
    if (GetParam().message.empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Frames: 2\n"), std::string::npos) << r.out;
        return;
    }
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    // Both streams are compared whole: the expected one must hold the message and nothing else, so
    // extra output fails the test as well.
    EXPECT_EQ(GetParam().onStdout ? r.out : r.err, GetParam().message);
    EXPECT_EQ(GetParam().onStdout ? r.err : r.out, "");
}

// Wraps a fixed name in a function, so that it fits the same field as the computed names. The
// lambda keeps the pointer and not a copy of the text, so it must be given string literals or
// something that lives as long.
const auto kFixed = [](const char* name) { return [name] { return std::string(name); }; };

// One row has an empty message: with a FIFO in place of the picture of the second name, the
// program must still run to the end. The picture of the third name is not optional in that way,
// and its failure is the one reported on standard output. The messages that use DefName are built
// before any test runs, so they come from the original bitmaps.def and not from a scratch copy.
INSTANTIATE_TEST_SUITE_P(
    DataFiles, NotARegularFile,
    ::testing::Values(
        SpecialFile{"fifo tables", kFixed("tables.dat"), MakeFifo, false,
                    "\nCouldn't open file 'tables.dat'!\n"},
        SpecialFile{"zeros tables", kFixed("tables.dat"), LinkToZeros, false,
                    "\nCouldn't open file 'tables.dat'!\n"},
        SpecialFile{"fifo bitmaps", kFixed("bitmaps.def"), MakeFifo, false,
                    "\nCouldn't open bitmaps.def file 'bitmaps.def'!\n"},
        SpecialFile{"zeros palette", [] { return DefName(0) + ".pal"; }, LinkToZeros, false,
                    "\nCouldn't open palette '" + DefName(0) + ".pal'!\n"},
        SpecialFile{"fifo title", [] { return DefName(1) + ".pcx"; }, MakeFifo, false, ""},
        SpecialFile{"socket texture", [] { return DefName(2) + ".pcx"; }, MakeSocket, true,
                    "\nLoad PCX file '" + DefName(2) + ".pcx' failed! (code 3)\n"},
        SpecialFile{"fifo map", kFixed("world.map"), MakeFifo, false,
                    "\nCouldn't open file 'world.map'!\n"},
        SpecialFile{"socket map", kFixed("world.map"), MakeSocket, false,
                    "\nCouldn't open file 'world.map'!\n"}),
    NamedByWhat());

// ---------------------------------------------------------------- bitmaps.def

struct DefCase {
    const char* what;
    // Gets the original contents of bitmaps.def and returns what to write in their place.
    std::function<std::string(const std::string& names)> text;
    std::string message; // on standard error; empty: the program runs
};

class BitmapsDefSize : public ::testing::TestWithParam<DefCase> {};

TEST_P(BitmapsDefSize, EighteenNamesWithinTheFirst64KiB) {
    ScratchDir data;
    data.CopyDataSet();
    // Read before the file is written over, since the new text is built around the old names.
    const std::string names = ReadFile(data / "bitmaps.def");
    WriteFile(data / "bitmaps.def", GetParam().text(names));
    const RunResult r = RunReplay(data.path(), "0 01 81\n");
    if (GetParam().message.empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, GetParam().message);
        EXPECT_EQ(r.out, "");
    }
}

// The first text is over a megabyte long and still accepted, so the limit is on how far the names
// may lie and not on the size of the file. In the second, 65536 - n.size() blanks plus n.size()
// bytes of names make exactly 65536, so the names end right at the limit. In the third, 65536
// newlines use up the limit before the first name begins. The second subtraction is unsigned and
// needs a bitmaps.def no longer than 65536 bytes.
INSTANTIATE_TEST_SUITE_P(
    Limit, BitmapsDefSize,
    ::testing::Values(
        DefCase{"names then a megabyte ignored",
                [](const std::string& n) { return n + std::string(1 << 20, 'x'); }, ""},
        DefCase{"blanks up to the limit",
                [](const std::string& n) { return std::string(65536 - n.size(), ' ') + n; }, ""},
        DefCase{"blanks past the limit",
                [](const std::string& n) { return std::string(65536, '\n') + n; },
                "\nbitmaps.def file 'bitmaps.def' is too long (more than 65536 bytes)!\n"}),
    NamedByWhat());

TEST(NamesFromData, ReachMessagesWithControlCharactersEscaped) {
    ScratchDir data;
    data.CopyDataSet();
    std::istringstream in(ReadFile(data / "bitmaps.def"));
    std::vector<std::string> names;
    for (std::string name; in >> name;) {
        names.push_back(name);
    }
    // Guards the index below: with fewer names the test stops here and doesn't write outside the
    // vector.
    ASSERT_GE(names.size(), 18u);
    // The name has no blanks, so it is still read back as one word. The literal is split after
    // \x9b because a hex escape takes as many hex digits as follow, and would swallow the 3 and
    // the 1 of "31m".
    names[5] = "\x1b]0;owned\x07\x1b[2J\x7f\xc2\x9b"
               "31m\xc3\xa9";
    // One name to a line, in the old order, so that only the sixth name differs from the original
    // set.
    std::string text;
    for (const std::string& name : names) {
        text += name + "\n";
    }
    WriteFile(data / "bitmaps.def", text);
    const RunResult r = RunReplay(data.path(), "0 01 81\n");
    EXPECT_EQ(r.status, 1);
    // é (c3 a9) is printable and stays; the C1 control U+009B does not.
    EXPECT_EQ(r.out, "\nLoad PCX file '\\x1b]0;owned\\x07\\x1b[2J\\x7f\\xc2\\x9b31m\xc3\xa9.pcx' "
                     "failed! (code 3)\n");
}

// ---------------------------------------------------------------- the data set and command lines

std::vector<std::string> FilesIn(const std::string& dir) {
    // Lists one level only, with subdirectories by name among the files. Directory iteration has
    // no fixed order, so the names are sorted to let callers compare them with a literal list.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DataDirectory, IsTheCurrentOneWhenItHoldsTablesDat) {
    ScratchDir data;
    data.CopyDataSet();
    // There is no --data here. The working directory is all that points the tool to this copy.
    const RunResult r = RunProgram({RAYWALK_REPLAY, "-"}, data.path(), {}, "1 01 81\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Frames: 1\n"), std::string::npos) << r.out;
}

// A copy of the tool in PREFIX/bin finds PREFIX/share/raywalk from anywhere,
// and writes its outputs where it was started.
TEST(DataDirectory, IsTheInstalledOneFoundFromTheExecutable) {
    // Two separate directories, so that finding the data from the executable can't be confused
    // with finding it in the current directory.
    ScratchDir prefix;
    ScratchDir here;
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/raywalk");
    // The copy keeps the permission bits, so it can be executed from its new place.
    fs::copy_file(RAYWALK_REPLAY, prefix / "bin/raywalk-replay");
    for (const auto& entry : fs::directory_iterator(RAYWALK_DATA_DIR)) {
        fs::copy_file(entry.path(), prefix / ("share/raywalk/" + entry.path().filename().string()));
    }
    const RunResult r = RunProgram(
        {prefix / "bin/raywalk-replay", "--trace", "trace", "--png", "png", "--frames", "frames"},
        here.path(), {}, "1 01 81\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole listing is compared, so a stray file left in the starting directory fails the test
    // too.
    EXPECT_EQ(FilesIn(here.path()), (std::vector<std::string>{"frames", "png", "trace"}));
    EXPECT_EQ(FilesIn(here / "png"),
              (std::vector<std::string>{"frame-00000.png", "frame-00001.png"}));
}

// Without --data: the current directory, then data/ beside the executable
// (a build's own data set), then the installed one. A set that holds only
// tables.dat is found but cannot start, which tells the three apart.
TEST(DataDirectory, IsFoundInItsOrder) {
    // kMarker is the set with tables.dat alone. Where it is the one chosen, the run ends with
    // status 1 and the bitmaps.def message, so the status tells which place won.
    enum Set { kNone, kMarker, kWhole };
    struct Case {
        const char* what;
        Set here, beside, installed;
        int status;
    };
    // In the second row the set beside the executable has only tables.dat and the installed one is
    // whole, yet status 1 is expected: the search settles on the first tables.dat and doesn't move
    // on when that set proves unusable. In the first and third rows the later places hold only the
    // marker, so status 0 is possible only if the earlier one was used.
    const Case cases[] = {
        {"beside the executable before the installed set", kNone, kWhole, kMarker, 0},
        {"beside the executable even when the installed set would do", kNone, kMarker, kWhole, 1},
        {"the current directory before the one beside", kWhole, kMarker, kMarker, 0},
        {"the installed set when none is beside", kNone, kNone, kWhole, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New directories for each row, so that no set placed for one row can be found in the
        // next.
        ScratchDir prefix;
        ScratchDir here;
        fs::create_directories(prefix / "bin");
        fs::copy_file(RAYWALK_REPLAY, prefix / "bin/raywalk-replay");
        // The directory is made even for kNone. An empty bin/data must therefore be passed over:
        // being there isn't enough without tables.dat.
        const auto place = [](Set set, const std::string& dir) {
            fs::create_directories(dir);
            for (const auto& entry : fs::directory_iterator(RAYWALK_DATA_DIR)) {
                const std::string name = entry.path().filename().string();
                if (set == kWhole || (set == kMarker && name == "tables.dat")) {
                    fs::copy_file(entry.path(), dir + "/" + name);
                }
            }
        };
        place(c.here, here.path());
        place(c.beside, prefix / "bin/data");
        place(c.installed, prefix / "share/raywalk");
        const RunResult r =
            RunProgram({prefix / "bin/raywalk-replay"}, here.path(), {}, "1 01 81\n");
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_EQ(r.err, "\nCouldn't open bitmaps.def file 'bitmaps.def'!\n");
        }
    }
}

TEST(DataDirectory, NoneFoundSaysWhereItLookedAndHowToMakeOne) {
    ScratchDir prefix; // a copy of the tool with no data set beside it nor installed
    ScratchDir here;
    fs::create_directories(prefix / "bin");
    fs::copy_file(RAYWALK_REPLAY, prefix / "bin/raywalk-replay");
    const RunResult r = RunProgram({prefix / "bin/raywalk-replay", "--trace", "trace"}, here.path(),
                                   {}, "1 01 81\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the very start, so it returns 0 when the text begins
    // with the string and npos otherwise. The tests below use it the same way.
    EXPECT_EQ(r.err.rfind("raywalk-replay: no data set found", 0), 0u) << r.err;
    // The message must name the three places searched and the two ways out. The braces need one
    // type throughout, which is why the literals are wrapped in std::string.
    for (const std::string& part : {here.path(), prefix / "bin/data", prefix / "share/raywalk",
                                    std::string("raywalk-assets DIR"), std::string("--data")}) {
        EXPECT_NE(r.err.find(part), std::string::npos) << part << " in " << r.err;
    }
    // --trace was given, but a run that finds no data must not leave even an empty trace file
    // behind.
    EXPECT_TRUE(FilesIn(here.path()).empty());
}

// Standard output on a full disk: every program says so once, with status 1,
// whatever it was printing (a report, a summary, a map, its help).
TEST(StandardOutput, AFailedWriteIsOneMessageAndStatusOne) {
    ScratchDir data;
    data.CopyDataSet();
    const std::string map = data / "world.map";
    struct Case {
        std::vector<std::string> argv;
        std::string input;
    };
    std::vector<Case> cases = {
        {{RAYWALK_REPLAY, "--data", data.path(), "-"}, "1 01 81\n"},
        {{RAYWALK_REPLAY, "--help"}, ""},
        {{RAYWALK_REPLAY, "--version"}, ""},
        {{RAYWALK_MAP, "check", map}, ""},
        {{RAYWALK_MAP, "text", map}, ""},
        {{RAYWALK_MAP, "--help"}, ""},
        {{RAYWALK_ASSETS, "--help"}, ""},
    };
    // The window program is tested only when the build gives a path for it. An empty path could
    // not be run.
    if (std::string(RAYWALK_WINDOW_BIN) != "") {
        cases.push_back({{RAYWALK_WINDOW_BIN, "--version"}, ""});
    }
    for (const Case& c : cases) {
        const std::string program = fs::path(c.argv[0]).filename().string();
        // Reads argv[1], so a case needs at least one argument after the program.
        SCOPED_TRACE(program + " " + c.argv[1]);
        // The shell takes the word after the command string as $0 and the rest as "$@", so the
        // program and its arguments go through unchanged by the quoting. exec replaces the shell,
        // so the status and standard error are the program's own. Writes to /dev/full fail with
        // ENOSPC, the error that the expected message spells out.
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        const RunResult r = RunProgram(argv, data.path(), {}, c.input);
        EXPECT_EQ(r.status, 1);
        // An exact match, so a second message, say one per failed write, would fail the test.
        EXPECT_EQ(r.err, program + ": cannot write to standard output: No space left on device\n");
    }
}

struct CommandLine {
    std::vector<std::string> argv;
    int status;
    std::string out;      // exactly, unless `outStarts`
    // Left empty, it accepts any text on standard error, since every string begins with the empty
    // one.
    std::string errStart; // standard error begins with it
    bool outStarts = false;
};

class CommandLines : public ::testing::TestWithParam<CommandLine> {};

TEST_P(CommandLines, FollowThePlatformsConventions) {
    ScratchDir data;
    data.CopyDataSet();
    // SDL's dummy video driver lets the window program start on a machine without a display.
    const RunResult r =
        RunProgram(GetParam().argv, data.path(), {"SDL_VIDEODRIVER=dummy"}, "0 01 81\n");
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    if (GetParam().outStarts) {
        EXPECT_EQ(r.out.rfind(GetParam().out, 0), 0u) << r.out;
    } else {
        EXPECT_EQ(r.out, GetParam().out);
    }
    EXPECT_EQ(r.err.rfind(GetParam().errStart, 0), 0u) << r.err;
    // A status of 2 for a mistyped command line must come with a pointer to --help. Messages with
    // "cannot" are exempt: in those the command line was well formed, and the thing it named, such
    // as the directory 'nowhere', could not be used.
    if (GetParam().status == 2 && GetParam().errStart.find("cannot") == std::string::npos) {
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

std::vector<CommandLine> CommandLineCases() {
    // One long line, joined from adjacent literals. The replay tool prints it on standard output
    // for --help, and on standard error ahead of the message when a value is bad.
    const std::string usage =
        "usage: raywalk-replay [--data DIR | --world FILE.raywalk] [--passes N] "
        "[--frames FILE] "
        "[--png DIR] [--gif FILE [--gif-scale N]] [--trace FILE] "
        "[--wav FILE [--sound-volume N] [--sound-rhythm N]] [SCRIPT | --verify FILE]\n";
    // 4294967296 is one more than the largest 32-bit number, so a parser that wrapped would read
    // it as 0 and accept it. 0x10 must be refused as well, not read as 16 or as 0. Giving --passes
    // twice is allowed. Where `true` ends a row, only the start of the output is compared, because
    // the rest is longer than the row shows.
    std::vector<CommandLine> cases = {
        {{RAYWALK_REPLAY, "--version"}, 0, "raywalk-replay " RAYWALK_TEST_VERSION "\n", ""},
        {{RAYWALK_REPLAY, "--help"}, 0, usage, "", true},
        {{RAYWALK_REPLAY, "--passes=2", "--", "-"}, 0, "Memory:", "", true},
        {{RAYWALK_REPLAY, "--passes", "1", "--passes", "2"}, 0, "Memory:", "", true},
        {{RAYWALK_REPLAY, "--passes", "0x10"}, 2, "", usage + "raywalk-replay: --passes"},
        {{RAYWALK_REPLAY, "--trace", ""}, 2, "", usage + "raywalk-replay: --trace"},
        {{RAYWALK_REPLAY, "--passes", "4294967296"},
         2,
         "",
         usage + "raywalk-replay: --passes: '4294967296' is not a number of passes (0 to "
                 "4294967295)"},
        {{RAYWALK_REPLAY, "--data", "nowhere"},
         2,
         "",
         "raywalk-replay: cannot use the data directory 'nowhere': No such file or directory\n"},
    };
    if (std::string(RAYWALK_WINDOW_BIN).empty()) {
        return cases;
    }
    // The two programs differ on a data directory that doesn't exist: the same message ends with
    // status 1 here and with status 2 in the replay tool.
    const std::vector<CommandLine> window = {
        {{RAYWALK_WINDOW_BIN, "--version"}, 0, "raywalk " RAYWALK_TEST_VERSION "\n", ""},
        {{RAYWALK_WINDOW_BIN, "--help"}, 0, "Walk through", "", true},
        {{RAYWALK_WINDOW_BIN, "--bogus"}, 2, "", "raywalk: "},
        {{RAYWALK_WINDOW_BIN, "foo"}, 2, "", "raywalk: "},
        {{RAYWALK_WINDOW_BIN, "--data"}, 2, "", "raywalk: --data"},
        // An empty path (an unset variable) is a mistake, never the option left out.
        {{RAYWALK_WINDOW_BIN, "--record", ""}, 2, "", "raywalk: --record: empty value"},
        {{RAYWALK_WINDOW_BIN, "--play", ""}, 2, "", "raywalk: --play: empty value"},
        {{RAYWALK_WINDOW_BIN, "--data", ""}, 2, "", "raywalk: --data: empty value"},
        {{RAYWALK_WINDOW_BIN, "--data=nowhere"},
         1,
         "",
         "raywalk: cannot use the data directory 'nowhere': No such file or directory\n"},
    };
    cases.insert(cases.end(), window.begin(), window.end());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLines, ::testing::ValuesIn(CommandLineCases()),
                         [](const auto& p) {
                             // The program by its name alone: the build's path changes.
                             std::vector<std::string> argv = p.param.argv;
                             // Works on a copy, as the parameter is const. Test names must be
                             // unique within the suite, so two rows may not have the same
                             // arguments.
                             argv[0] = std::filesystem::path(argv[0]).filename().string();
                             return ValueName(JoinedArgs(argv));
                         });

TEST(Messages, OfTheReplayToolBeginWithItsName) {
    ScratchDir data;
    data.CopyDataSet();
    // The setting comes in through the environment. "12k" starts with a valid number but must be
    // refused whole, not cut down to 12.
    const RunResult r = RunReplay(data.path(), "0 01 81\n", {}, {"RAYWALK_HEAP=12k"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "raywalk-replay: RAYWALK_HEAP must be a number of bytes from 0 to "
                     "4294967295, not '12k'\n");
}

// ---------------------------------------------------------------- outputs that fail

// raywalk-replay with files limited to `blocks` of 512 bytes (a full disk, as
// the tool sees it: each write past the limit fails with EFBIG).
RunResult RunWithFileLimit(int blocks, const ScratchDir& data, const std::string& dir,
                           const std::vector<std::string>& args, const std::string& script) {
    // A write past the limit normally kills the process with SIGXFSZ. Ignoring the signal turns
    // that into a write error, and an ignored signal stays ignored across exec. The `&&` chain
    // keeps the tool from running without its limit if a step fails. The limit holds for each file
    // separately, not for their sum: 8 blocks allow 4096 bytes in any one file.
    std::vector<std::string> argv = {"/bin/sh",
                                     "-c",
                                     "ulimit -f " + std::to_string(blocks) +
                                         " && trap '' XFSZ && exec \"$0\" \"$@\"",
                                     RAYWALK_REPLAY,
                                     "--data",
                                     data.path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir, {}, script);
}

struct FailedOutput {
    std::vector<std::string> args;
    // Must be small enough that the output named in the message exceeds it. Where a row has two
    // outputs, the other must not be the first to fail, or the message would name that one.
    int blocks;
    std::string message;
};

class OutputThatFails : public ::testing::TestWithParam<FailedOutput> {};

TEST_P(OutputThatFails, EndsTheRunWithOneMessageAndNoPartialFile) {
    ScratchDir data;
    data.CopyDataSet();
    ScratchDir here;
    // Made for every case, whether or not it writes PNG files, so that one expected listing fits
    // them all: the empty png directory and nothing else.
    fs::create_directory(here / "png");
    const RunResult r = RunWithFileLimit(GetParam().blocks, data, here.path(), GetParam().args,
                                         "0 4d\n200 01 81\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, GetParam().message);
    EXPECT_EQ(r.out, "");
    // The failed file must be gone, along with outputs of the same run that had not failed. The
    // png directory was there before the run and stays.
    EXPECT_EQ(FilesIn(here.path()), std::vector<std::string>{"png"});
    EXPECT_TRUE(FilesIn(here / "png").empty());
}

// 250 blocks are 128000 bytes, 8 are 4096 and 1 is 512. The rows with two outputs check that the
// trace disappears when the other output is the one that fails.
INSTANTIATE_TEST_SUITE_P(
    Replay, OutputThatFails,
    ::testing::Values(
        FailedOutput{
            {"--frames", "frames"}, 250, "raywalk-replay: cannot write 'frames': File too large\n"},
        FailedOutput{
            {"--trace", "trace"}, 1, "raywalk-replay: cannot write 'trace': File too large\n"},
        FailedOutput{{"--png", "png"},
                     8,
                     "raywalk-replay: cannot write 'png/frame-00000.png': File too large\n"},
        // The other outputs of a run cut short go too.
        FailedOutput{{"--trace", "trace", "--frames", "frames"},
                     250,
                     "raywalk-replay: cannot write 'frames': File too large\n"},
        FailedOutput{
            {"--gif", "walk.gif"}, 8, "raywalk-replay: cannot write 'walk.gif': File too large\n"},
        FailedOutput{{"--gif", "walk.gif", "--gif-scale", "3", "--trace", "trace"},
                     250,
                     "raywalk-replay: cannot write 'walk.gif': File too large\n"},
        FailedOutput{{"--png", "png", "--trace", "trace"},
                     8,
                     "raywalk-replay: cannot write 'png/frame-00000.png': File too large\n"}),
    [](const auto& p) { return ValueName(JoinedArgs(p.param.args)); });

TEST(PngDirectory, LosesTheFramesOfAnEarlierRunAndNothingElse) {
    ScratchDir data;
    data.CopyDataSet();
    ScratchDir out;
    for (const char* name : {"frame-00000.png", "frame-00007.png", "frame-123456.png",
                             "frame-x.png", "frame-00001.png.txt", "notes.txt"}) {
        // The old contents serve as a mark: a file that still reads "old" after the run was not
        // written again.
        WriteFile(out / name, "old");
    }
    // A directory whose name has the form of a frame's. It must survive, so matching the name is
    // not enough for removal.
    fs::create_directory(out / "frame-00009.png");
    const RunResult r = RunReplay(data.path(), "1 01 81\n", {"--png", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The run writes frames 0 and 1. The old frames 7 and 123456 are gone, so the digits in a
    // frame's name may number more than five. The names that only resemble a frame's are kept:
    // frame-x.png has no digits, and frame-00001.png.txt has something after .png.
    EXPECT_EQ(FilesIn(out.path()),
              (std::vector<std::string>{"frame-00000.png", "frame-00001.png", "frame-00001.png.txt",
                                        "frame-00009.png", "frame-x.png", "notes.txt"}));
    EXPECT_NE(ReadFile(out / "frame-00000.png"), "old");

    // Created after the listing above was compared, so it doesn't disturb it. A plain file where
    // the directory should be makes the tool end with status 2.
    WriteFile(out / "file", "");
    const RunResult notADirectory = RunReplay(data.path(), "1 01 81\n", {"--png", out / "file"});
    EXPECT_EQ(notADirectory.status, 2);
    EXPECT_EQ(notADirectory.err.rfind("raywalk-replay: cannot make the directory", 0), 0u)
        << notADirectory.err;
}

} // namespace
