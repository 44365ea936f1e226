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
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "support.h"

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
const auto kOldFile = [](const ScratchDir& here) { WriteFile(here / "out", "old"); };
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
}

} // namespace
