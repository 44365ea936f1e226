// outputs_test.cpp: the one rule for an output named on a command line
// (output_path.h), over every program that has one and every kind of node
// that can stand at the name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "support.h"
#include "world/png_reader.h"

namespace fs = std::filesystem;

namespace {

// Reads a FIFO from before the program opens it until told to stop.
class FifoReader {
  public:
    explicit FifoReader(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        thread_ = std::thread([this] {
            char buffer[65536];
            for (;;) {
                const ssize_t n = read(fd_, buffer, sizeof buffer);
                if (n > 0) {
                    text_.append(buffer, static_cast<size_t>(n));
                } else if (stop_) {
                    return;
                } else {
                    pollfd wait{fd_, POLLIN, 0};
                    poll(&wait, 1, 5);
                    if (n == 0) { // no writer (yet, or any more)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                }
            }
        });
    }
    ~FifoReader() { Finish(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    bool ok() const { return fd_ >= 0; }
    const std::string& Finish() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
            close(fd_);
        }
        return text_;
    }

  private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::string text_;
    std::thread thread_;
};

// A program with an output: how to run it with OUT, what a refusal is, and
// what it writes.
struct OutputProgram {
    const char* what;
    std::function<std::vector<std::string>(const std::string& out)> argv;
    bool window;             // needs raywalk
    bool keepsExisting;      // an existing regular file is refused (a recording)
    int refusedStatus;       // the exit status of a refused output
    std::string cannotWrite; // the message's start, before the name
    std::string (*looks)(const std::string& written); // empty: it is what the program writes
};

std::string Expect(bool ok, const char* what) {
    return ok ? "" : what;
}

const OutputProgram kPrograms[] = {
    {"map render",
     [](const std::string& out) {
         return std::vector<std::string>{
             RAYWALK_MAP, "render", RAYWALK_SOURCE_DIR "/data/world.txt",
             out,         "--data", RAYWALK_DATA_DIR};
     },
     false, false, 1, "raywalk-map: cannot write '",
     [](const std::string& w) { return Expect(w.rfind("\x89PNG\r\n", 0) == 0, "a PNG"); }},
    {"replay frames",
     [](const std::string& out) {
         return std::vector<std::string>{RAYWALK_REPLAY, "--data", RAYWALK_DATA_DIR, "--frames",
                                         out};
     },
     false, false, 2, "raywalk-replay: cannot write '",
     [](const std::string& w) { return Expect(w.size() == 3 * kScreenBytes, "three frames"); }},
    {"replay gif",
     [](const std::string& out) {
         return std::vector<std::string>{RAYWALK_REPLAY, "--data", RAYWALK_DATA_DIR, "--gif", out};
     },
     false, false, 2, "raywalk-replay: cannot write '",
     [](const std::string& w) {
         return Expect(w.rfind("GIF89a", 0) == 0 && w.back() == ';', "a whole GIF");
     }},
    {"replay trace",
     [](const std::string& out) {
         return std::vector<std::string>{RAYWALK_REPLAY, "--data", RAYWALK_DATA_DIR, "--trace",
                                         out};
     },
     false, false, 2, "raywalk-replay: cannot write '",
     [](const std::string& w) {
         return Expect(w == "0 00 96 96 0 0 192 0\n1 00 96 96 0 0 192 0\n", "two trace lines");
     }},
    {"assets bundle",
     [](const std::string& out) {
         return std::vector<std::string>{RAYWALK_ASSETS, "--bundle", RAYWALK_DATA_DIR, out};
     },
     false, false, 1, "raywalk-assets: cannot write '",
     [](const std::string& w) { return Expect(w.rfind("PK\x03\x04", 0) == 0, "a zip"); }},
    {"window record",
     [](const std::string& out) {
         return std::vector<std::string>{
             "/usr/bin/timeout", "--preserve-status", "-s",       "TERM", "1", RAYWALK_WINDOW_BIN,
             "--data",           RAYWALK_DATA_DIR,    "--record", out};
     },
     true, true, 1, "raywalk: cannot write the recording '",
     [](const std::string& w) {
         return Expect(w.rfind("# raywalk ", 0) == 0 && w.back() == '\n' &&
                           w.find("\n# play it: ") != std::string::npos,
                       "a recording");
     }},
};

// What stands at the name, and what becomes of the output.
enum class Outcome {
    kAtName,    // written to the file the name names
    kAtTarget,  // written to the file a symlink names
    kToReader,  // read from the FIFO
    kOnStdout,  // on standard output
    kDiscarded, // written through to /dev/null
    kRefused,   // refused with the message `why`
};

struct Node {
    const char* what;
    std::string name; // relative to the run's directory, or absolute
    std::function<void(const ScratchDir& here)> make;
    Outcome replaced; // for an output that writes over a file
    Outcome kept;     // for one that keeps what exists (a recording)
    std::string why;  // the refusal's reason
};

void MakeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd); // the socket file stays
}

const auto kNothing = [](const ScratchDir&) {};
const auto kOldFile = [](const ScratchDir& here) {
    WriteFile(here / "out", "old");
    chmod((here / "out").c_str(), 0640);
};
const auto kFifo = [](const ScratchDir& here) {
    ASSERT_EQ(mkfifo((here / "out").c_str(), 0644), 0) << std::strerror(errno);
};

const Node kNodes[] = {
    {"nothing", "out", kNothing, Outcome::kAtName, Outcome::kAtName, ""},
    {"a file", "out", kOldFile, Outcome::kAtName, Outcome::kRefused, "exists"},
    {"a symlink to a file", "out",
     [](const ScratchDir& here) {
         WriteFile(here / "target", "old");
         fs::create_symlink("target", here / "out");
     },
     Outcome::kAtTarget, Outcome::kRefused, "exists"},
    {"a dangling symlink", "out",
     [](const ScratchDir& here) { fs::create_symlink("target", here / "out"); }, Outcome::kAtTarget,
     Outcome::kAtTarget, ""},
    {"a FIFO with a reader", "out", kFifo, Outcome::kToReader, Outcome::kToReader, ""},
    {"a FIFO without a reader", "out", kFifo, Outcome::kRefused, Outcome::kRefused,
     "a FIFO that nothing reads"},
    {"a character device", "/dev/null", kNothing, Outcome::kDiscarded, Outcome::kDiscarded, ""},
    {"a directory", "out", [](const ScratchDir& here) { fs::create_directory(here / "out"); },
     Outcome::kRefused, Outcome::kRefused, "Is a directory"},
    {"a socket", "out", [](const ScratchDir& here) { MakeSocket(here / "out"); }, Outcome::kRefused,
     Outcome::kRefused, "a socket"},
    // A node of its own (a loop device's numbers), never one of the machine's disks.
    {"a block device", "out",
     [](const ScratchDir& here) {
         if (mknod((here / "out").c_str(), S_IFBLK | 0600, makedev(7, 250)) != 0) {
             GTEST_SKIP() << "no block device node can be made here: " << std::strerror(errno);
         }
     },
     Outcome::kRefused, Outcome::kRefused, "a block device"},
    {"a dash", "-", kNothing, Outcome::kOnStdout, Outcome::kOnStdout, ""},
};

class OutputRule : public ::testing::TestWithParam<std::tuple<OutputProgram, Node>> {};

TEST_P(OutputRule, WritesThroughOrRefusesByWhatStandsAtTheName) {
    const OutputProgram& program = std::get<0>(GetParam());
    const Node& node = std::get<1>(GetParam());
    if (program.window && std::string(RAYWALK_WINDOW_BIN).empty()) {
        GTEST_SKIP() << "built without the window program";
    }
    ScratchDir here;
    node.make(here);
    if (::testing::Test::IsSkipped()) {
        return;
    }
    const Outcome outcome = program.keepsExisting ? node.kept : node.replaced;
    std::unique_ptr<FifoReader> reader;
    if (outcome == Outcome::kToReader) {
        reader = std::make_unique<FifoReader>(here / "out");
        ASSERT_TRUE(reader->ok());
    }
    const RunResult r = RunProgram(program.argv(node.name), here.path(), {}, "2 01 81\n", 30);
    const std::string read = reader ? reader->Finish() : "";
    ASSERT_FALSE(r.timedOut) << "the program waited on the output";

    if (outcome == Outcome::kRefused) {
        EXPECT_EQ(r.status, program.refusedStatus) << r.err;
        const std::string message = node.why == "exists"
                                        ? "'" + node.name + "' exists"
                                        : program.cannotWrite + node.name + "': " + node.why;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        if (node.why == "exists") {
            EXPECT_EQ(ReadFile(here / (node.replaced == Outcome::kAtTarget ? "target" : "out")),
                      "old");
        }
        return;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    std::string written;
    switch (outcome) {
    case Outcome::kAtName:
        written = ReadFile(here / "out");
        if (std::string(node.what) == "a file") {
            EXPECT_EQ(fs::status(here / "out").permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                << "a file written over keeps its mode";
        }
        break;
    case Outcome::kAtTarget:
        EXPECT_TRUE(fs::is_symlink(here / "out")) << "the link stays a link";
        written = ReadFile(here / "target");
        break;
    case Outcome::kToReader:
        EXPECT_EQ(fs::status(here / "out").type(), fs::file_type::fifo);
        written = read;
        break;
    case Outcome::kOnStdout:
        written = r.out;
        EXPECT_FALSE(fs::exists(here / "-"));
        break;
    default:
        return;
    }
    EXPECT_EQ(program.looks(written), "") << written.substr(0, 200);
    if (outcome != Outcome::kOnStdout && !program.window) {
        EXPECT_EQ(r.out.find('\x89'), std::string::npos) << "nothing of it on standard output";
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputRule,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kNodes)),
                         [](const auto& p) {
                             return CaseName(std::get<0>(p.param).what) + "_" +
                                    CaseName(std::get<1>(p.param).what);
                         });

// With its output on standard output, the program's own report goes to
// standard error, and one output at most takes standard output.
TEST(OutputRule, OnStandardOutputTheReportMovesToStandardError) {
    ScratchDir here;
    const RunResult r = RunProgram({RAYWALK_REPLAY, "--data", RAYWALK_DATA_DIR, "--trace", "-"},
                                   here.path(), {}, "0 4d\n1 01 81\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 4d 96 96 32 0 192 0\n");
    EXPECT_NE(r.err.find("\nFrames: 1\n"), std::string::npos) << r.err;

    const RunResult both =
        RunProgram({RAYWALK_REPLAY, "--data", RAYWALK_DATA_DIR, "--trace", "-", "--frames", "-"},
                   here.path(), {}, "1 01 81\n");
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err, "raywalk-replay: cannot write '-': standard output is taken by another "
                        "output\n");

    // /dev/stdout, a descriptor the system names, is written through (here a pipe).
    const RunResult named =
        RunProgram({RAYWALK_REPLAY, "--data", RAYWALK_DATA_DIR, "--trace", "/dev/stdout"},
                   here.path(), {}, "0 4d\n1 01 81\n");
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out.rfind("0 4d 96 96 32 0 192 0\n", 0), 0u) << named.out;
}

// ---------------------------------------------------------------- inputs, and failed writes

// Every file under DIR (its path from DIR, its mode and its bytes), to see
// that nothing changed and nothing was left behind.
std::string Snapshot(const std::string& dir) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().string().substr(dir.size());
        struct stat info {};
        lstat(entry.path().c_str(), &info);
        lines.push_back(name + " " + std::to_string(info.st_mode) + " " +
                        (entry.is_regular_file() ? ReadFile(entry.path()) : std::string()));
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// A directory with what the cases read and write: a copy of the data set
// (set/), a key script (mine.keys, and link.keys a link to it), a recording
// (rec.keys), the text map (world.txt), a trace (trace.txt), a world
// (w.raywalk), a 64 x 64 PNG (red.png) and an old file (out, mode 0640).
void MakeInputs(const ScratchDir& here) {
    fs::create_directory(here / "set");
    for (const auto& entry : fs::directory_iterator(RAYWALK_DATA_DIR)) {
        if (entry.is_regular_file() && entry.path().filename() != ".stamp") {
            fs::copy_file(entry.path(), here / ("set/" + entry.path().filename().string()));
        }
    }
    WriteFile(here / "mine.keys", "2 01 81\n");
    fs::create_symlink("mine.keys", here / "link.keys");
    WriteFile(here / "rec.keys", ZeroHashRecording());
    fs::copy_file(RAYWALK_SOURCE_DIR "/data/world.txt", here / "world.txt");
    WriteFile(here / "trace.txt", "0 00 96 96 0 0 192 0\n");
    const RunResult bundled =
        RunProgram({RAYWALK_ASSETS, "--bundle", "set", "w.raywalk"}, here.path());
    ASSERT_EQ(bundled.status, 0) << bundled.err;
    RgbImage red{64, 64, std::vector<uint8_t>(64 * 64 * 3, 0)};
    for (size_t i = 0; i < red.rgb.size(); i += 3) {
        red.rgb[i] = 200;
    }
    const std::vector<uint8_t> png = EncodePng(red);
    WriteFile(here / "red.png", std::string(png.begin(), png.end()));
    kOldFile(here);
}

struct RunCase {
    const char* what;
    std::vector<std::string> argv;
    int status;
    std::string message; // what standard error holds
};

// Runs every case in one directory of MakeInputs, its command line as
// `command` makes it of the case's: each gives its status and message, and
// leaves every file as it was.
void ExpectEachChangesNothing(const std::vector<RunCase>& cases,
                              std::vector<std::string> (*command)(const RunCase&)) {
    ScratchDir here;
    MakeInputs(here);
    const std::string before = Snapshot(here.path());
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = RunProgram(command(c), here.path());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(Snapshot(here.path()), before);
    }
}

// An output that is the same file as an input of its run (by device and
// inode, through links) is refused, and every file stays as it was.
TEST(OutputRule, AnOutputThatIsAnInputOfTheRunIsRefused) {
    const std::vector<RunCase> cases = {
        {"the key script",
         {RAYWALK_REPLAY, "--data", "set", "--gif", "mine.keys", "mine.keys"},
         2,
         "raywalk-replay: cannot write 'mine.keys': it is the key script 'mine.keys', an input "
         "of this run\n"},
        {"the key script through a link",
         {RAYWALK_REPLAY, "--data", "set", "--trace", "link.keys", "mine.keys"},
         2,
         "raywalk-replay: cannot write 'link.keys': it is the key script 'mine.keys'"},
        {"the recording verified",
         {RAYWALK_REPLAY, "--data", "set", "--frames", "rec.keys", "--verify", "rec.keys"},
         2,
         "raywalk-replay: cannot write 'rec.keys': it is the recording 'rec.keys'"},
        {"a file of the data set",
         {RAYWALK_REPLAY, "--data", "set", "--frames", "set/world.map", "mine.keys"},
         2,
         "raywalk-replay: cannot write 'set/world.map': it is a file of the data set '"},
        {"the world",
         {RAYWALK_REPLAY, "--world", "w.raywalk", "--gif", "w.raywalk", "mine.keys"},
         2,
         "raywalk-replay: cannot write 'w.raywalk': it is the world 'w.raywalk'"},
        {"the map",
         {RAYWALK_MAP, "render", "world.txt", "world.txt", "--data", "set"},
         1,
         "raywalk-map: cannot write 'world.txt': it is the map 'world.txt', an input of this "
         "run\n"},
        {"the trace drawn",
         {RAYWALK_MAP, "render", "world.txt", "trace.txt", "--trace", "trace.txt", "--data", "set"},
         1,
         "raywalk-map: cannot write 'trace.txt': it is the trace 'trace.txt'"},
        {"a picture of the data set",
         {RAYWALK_MAP, "frame", "world.txt", "set/title.pcx", "--view", "96,96,0", "--data", "set"},
         1,
         "raywalk-map: cannot write 'set/title.pcx': it is a file of the data set 'set/title.pcx'"},
        {"a file of the set bundled",
         {RAYWALK_ASSETS, "--bundle", "set", "set/palette.pal"},
         1,
         "raywalk-assets: cannot write 'set/palette.pal': it is a file of the data set "
         "'set/palette.pal'"},
    };
    ExpectEachChangesNothing(cases, [](const RunCase& c) { return c.argv; });
}

// A write that fails (a full disk, here a limit on the size of a file)
// changes nothing: an old file stays whole with its mode, a data set keeps
// every file, and no temporary file is left.
TEST(OutputRule, AFailedWriteChangesNothing) {
    const std::vector<RunCase> cases = {
        {"raywalk-map render",
         {RAYWALK_MAP, "render", "world.txt", "out", "--data", "set"},
         1,
         "raywalk-map: cannot write 'out': File too large\n"},
        {"--frames",
         {RAYWALK_REPLAY, "--data", "set", "--frames", "out", "mine.keys"},
         2,
         "raywalk-replay: cannot write 'out': File too large\n"},
        {"--gif",
         {RAYWALK_REPLAY, "--data", "set", "--gif", "out", "mine.keys"},
         2,
         "raywalk-replay: cannot write 'out': "},
        {"--trace",
         {RAYWALK_REPLAY, "--data", "set", "--trace", "out", "mine.keys"},
         2,
         "raywalk-replay: cannot write 'out': File too large\n"},
        {"--bundle",
         {RAYWALK_ASSETS, "--bundle", "set", "out"},
         1,
         "raywalk-assets: cannot write 'out': File too large\n"},
        // The palette (768 bytes) can be written, the pictures cannot.
        {"a texture and a fitted palette",
         {RAYWALK_ASSETS, "set", "--texture", "1=red.png", "--fit-palette"},
         1,
         "raywalk-assets: cannot write 'set/"},
        {"a new set", {RAYWALK_ASSETS, "set", "--reset"}, 1, "raywalk-assets: cannot write 'set/"},
        {"a world unpacked",
         {RAYWALK_ASSETS, "set", "--from", "w.raywalk", "--force"},
         1,
         "raywalk-assets: cannot write 'set/"},
    };
    ExpectEachChangesNothing(cases, [](const RunCase& c) {
        // The limit's signal ignored, a write past it fails with EFBIG.
        std::vector<std::string> argv = {
            "/bin/sh", "-c", "trap '' XFSZ; exec /usr/bin/prlimit --fsize=1000 \"$@\"", "sh"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        if (std::string(c.what) == "--trace") {
            argv[2] = "trap '' XFSZ; exec /usr/bin/prlimit --fsize=30 \"$@\"";
        }
        return argv;
    });
}

// A signal that ends a run removes what it had made for itself: a world's
// unpacked set and the outputs' temporary files; an old output stays as it was.
class OutputsEndedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(OutputsEndedBySignal, LeavesNoTemporaryBehind) {
    ScratchDir here;
    MakeInputs(here);
    fs::create_directory(here / "tmp");
    WriteFile(here / "long.keys", "4000000 01 81\n");
    ASSERT_EQ(mkfifo((here / "frames").c_str(), 0600), 0);
    const int fifo = open((here / "frames").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    const std::string tmpdir = "TMPDIR=" + here / "tmp";
    std::vector<std::string> args = {RAYWALK_REPLAY, "--world", "w.raywalk", "--frames",
                                     "frames",       "--gif",   "out",       "long.keys"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(here.path().c_str()) != 0 || putenv(const_cast<char*>(tmpdir.c_str())) != 0) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The first frame come through: the world is unpacked and the outputs open.
    size_t got = 0;
    char buffer[65536];
    while (got < kScreenBytes) {
        pollfd wait{fifo, POLLIN, 0};
        poll(&wait, 1, 1000);
        const ssize_t n = read(fifo, buffer, sizeof buffer);
        got += n > 0 ? static_cast<size_t>(n) : 0;
        if (n == 0 && waitpid(pid, nullptr, WNOHANG) == pid) {
            FAIL() << "the replay ended before its first frame";
        }
    }
    EXPECT_FALSE(fs::is_empty(here / "tmp"));
    kill(pid, GetParam());
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        [[maybe_unused]] const ssize_t drained = read(fifo, buffer, sizeof buffer);
        pollfd wait{fifo, POLLIN, 0};
        poll(&wait, 1, 10);
    }
    close(fifo);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_TRUE(fs::is_empty(here / "tmp")) << "the world's unpacked set is removed";
    for (const auto& entry : fs::directory_iterator(here.path())) {
        EXPECT_NE(entry.path().filename().string().rfind(".raywalk-", 0), 0u) << entry.path();
    }
    EXPECT_EQ(ReadFile(here / "out"), "old");
}

INSTANTIATE_TEST_SUITE_P(Signals, OutputsEndedBySignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& p) {
                             return p.param == SIGINT ? "INT" : p.param == SIGTERM ? "TERM" : "HUP";
                         });

} // namespace
