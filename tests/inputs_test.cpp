// inputs_test.cpp: what the programs read and write from outside, end to end:
// data files that are not regular files, bitmaps.def's size limit, names
// shown with their control characters escaped, finding the data set, the
// command lines, and raywalk-replay's outputs when a write fails.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
    std::istringstream text(ReadFile(std::string(RAYWALK_DATA_DIR) + "/bitmaps.def"));
    std::string name;
    for (int i = 0; i <= n; ++i) {
        text >> name;
    }
    return name;
}

void MakeFifo(const std::string& path) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
}

void MakeSocket(const std::string& path) {
    fs::remove(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd); // the socket file stays
}

void LinkToZeros(const std::string& path) {
    fs::remove(path);
    fs::create_symlink("/dev/zero", path);
}

// ---------------------------------------------------------------- special files

struct SpecialFile {
    const char* what;
    std::function<std::string()> file; // the data file replaced
    std::function<void(const std::string&)> make;
    bool onStdout;       // the message's stream
    std::string message; // the whole message; empty: the program runs
};

class NotARegularFile : public ::testing::TestWithParam<SpecialFile> {};

// Each is refused as a missing file would be, and nothing waits on it.
TEST_P(NotARegularFile, IsRefusedLikeAMissingFile) {
    ScratchDir data;
    data.CopyDataSet();
    GetParam().make(data / GetParam().file());
    const RunResult r =
        RunProgram({RAYWALK_REPLAY, "--data", data.path(), "-"}, data.path(), {}, "2 01 81\n", 20);
    ASSERT_FALSE(r.timedOut) << "the program waited on the file";
    if (GetParam().message.empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Frames: 2\n"), std::string::npos) << r.out;
        return;
    }
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(GetParam().onStdout ? r.out : r.err, GetParam().message);
    EXPECT_EQ(GetParam().onStdout ? r.err : r.out, "");
}

const auto kFixed = [](const char* name) { return [name] { return std::string(name); }; };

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
    [](const auto& p) {
        std::string name = p.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// ---------------------------------------------------------------- bitmaps.def

struct DefCase {
    const char* what;
    std::function<std::string(const std::string& names)> text;
    std::string message; // on standard error; empty: the program runs
};

class BitmapsDefSize : public ::testing::TestWithParam<DefCase> {};

TEST_P(BitmapsDefSize, EighteenNamesWithinTheFirst64KiB) {
    ScratchDir data;
    data.CopyDataSet();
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
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST(NamesFromData, ReachMessagesWithControlCharactersEscaped) {
    ScratchDir data;
    data.CopyDataSet();
    std::istringstream in(ReadFile(data / "bitmaps.def"));
    std::vector<std::string> names;
    for (std::string name; in >> name;) {
        names.push_back(name);
    }
    ASSERT_GE(names.size(), 18u);
    names[5] = "\x1b]0;owned\x07\x1b[2J\x7f\xc2\x9b"
               "31m\xc3\xa9";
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

} // namespace
