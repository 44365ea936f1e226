// support.cpp: subprocesses, scratch directories and files for the tests.
#include "support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// Forks test programs, gathers what they print, and makes or reads the files they work on.
// RunReplay and RunPageCodecs only assemble a command line and hand it to RunProgram, which feeds
// and drains the child through three pipes and folds its end into one status number. Data too
// large or too structured for a pipe goes through a ScratchDir, whose files last only as long as
// the object. The checks here use gtest EXPECT macros, which record a failure and carry on, so a
// caller may still receive an empty or partial result.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                     const std::vector<std::string>& env, const std::string& input,
                     int timeoutSeconds) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The originals go once they are duplicated onto 0, 1 and 2. If the child kept its copy of
        // inPipe[1], its own standard input would never reach end of file.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        if (!dir.empty() && chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        // putenv keeps the pointer instead of copying, which works because env stays alive in the
        // child until execv replaces the process.
        for (const auto& entry : env) {
            putenv(const_cast<char*>(entry.c_str()));
        }
        std::vector<char*> args;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        // execv does not search PATH, so argv[0] must be a path, and a relative one is resolved
        // after the chdir above.
        execv(args[0], args.data());
        // _exit skips the exit handlers and the stdio buffers inherited from the test process,
        // which would otherwise run or be flushed twice.
        _exit(127);
    }
    // The parent drops the child's ends, since a write end left open here would keep the reads
    // below from ever seeing end of file.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // Writing to a child that has already closed its input then fails with an error instead of
    // killing the test process.
    signal(SIGPIPE, SIG_IGN);

    RunResult result;
    size_t written = 0;
    int inFd = inPipe[1];
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    } else {
        // Without this, a write larger than the free space in the pipe would block, while the
        // child might itself be blocked on output that nobody is reading.
        fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int outFd = outPipe[0], errFd = errPipe[0];
    char buffer[65536];
    // The loop runs until both outputs reach end of file; unsent input does not keep it going.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outFd >= 0)
            fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0)
            fds[n++] = {errFd, POLLIN, 0};
        if (inFd >= 0)
            fds[n++] = {inFd, POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // Output gathered before the deadline stays in the result, and the SIGKILL shows up below
        // as status 137 (128 + 9).
        if (left <= 0) {
            kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        if (poll(fds, static_cast<nfds_t>(n), static_cast<int>(left)) < 0) {
            continue;
        }
        for (int i = 0; i < n; ++i) {
            // A hang-up without data also sets revents, so the closing of a pipe reaches the read
            // below, which returns 0.
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == inFd) {
                const ssize_t w = write(inFd, input.data() + written, input.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                if (w < 0 || written == input.size()) {
                    close(inFd);
                    inFd = -1;
                }
                continue;
            }
            const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            std::string& sink = fds[i].fd == outFd ? result.out : result.err;
            if (r > 0) {
                sink.append(buffer, static_cast<size_t>(r));
            } else {
                close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    // This must come before waitpid: a child still reading its input needs the end of file to
    // finish.
    for (int fd : {inFd, outFd, errFd}) {
        if (fd >= 0)
            close(fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult RunReplay(const std::string& dataDir, const std::string& script,
                    const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> argv = {RAYWALK_REPLAY, "--data", dataDir};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("-");
    return RunProgram(argv, dataDir, env, script);
}

std::string RunPageCodecs(const std::string& script, const std::vector<std::string>& args,
                          const std::vector<std::string>& files, const std::string& ext) {
    // Lives until the return value has been built, so out.json is read before the directory is
    // removed.
    ScratchDir dir;
    std::vector<std::string> argv = {RAYWALK_TEST_NODE, RAYWALK_SOURCE_DIR "/tests/" + script,
                                     RAYWALK_SOURCE_DIR "/web/src/codecs.mjs", dir / "out.json"};
    argv.insert(argv.end(), args.begin(), args.end());
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = dir / (std::to_string(i) + "." + ext);
        WriteFile(path, files[i]);
        argv.push_back(path);
    }
    const RunResult run = RunProgram(argv, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? ReadFile(dir / "out.json") : std::string();
}

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "raywalk-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void ScratchDir::CopyDataSet() const {
    for (const auto& entry : fs::directory_iterator(RAYWALK_DATA_DIR)) {
        if (entry.is_regular_file() && entry.path().filename() != ".stamp") {
            fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> DataSetNames() {
    std::istringstream text(ReadFile(std::string(RAYWALK_DATA_DIR) + "/bitmaps.def"));
    std::vector<std::string> names;
    for (std::string name; text >> name;) {
        names.push_back(name);
    }
    return names;
}

std::string ZeroHashRecording() {
    const std::string zeros(64, '0');
    return "# raywalk 1 key script, recorded today\n# data set SHA-256: " + zeros +
           "\n2 01 81\n# end: 3 frames shown, the last one's SHA-256 " + zeros + "\n";
}

Picture ReadFramePng(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    // Must be read before the next line replaces it: here format still describes the file,
    // afterwards it is the layout asked of libpng. Other formats are thus converted and decoded,
    // but leave ok false.
    const bool rgb8 = image.format == PNG_FORMAT_RGB;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    picture.ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0 &&
                 rgb8 && image.width == 320 && image.height == 200;
    png_image_free(&image);
    return picture;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void ExpectCommandLines(const std::vector<CommandLineCase>& cases,
                        const std::function<RunResult(const std::vector<std::string>&)>& run,
                        const std::string& hint) {
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        // rfind from position 0 matches only at the start, so this is a prefix test; an empty
        // expected string accepts any output.
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(hint), std::string::npos) << r.err;
        }
    }
}

std::vector<uint8_t> PngRunningOn(const std::vector<uint8_t>& png, size_t mib) {
    using Bytes = std::vector<uint8_t>;
    size_t idat = 8;
    size_t length = 0;
    // Starts after the 8-byte signature. A chunk takes 12 bytes besides its data: length, type and
    // CRC, 4 each, so a 13-byte IHDR at 8 puts the next chunk at 33.
    for (; idat + 8 <= png.size(); idat += 12 + length) {
        length = static_cast<size_t>(png[idat]) << 24 | png[idat + 1] << 16 | png[idat + 2] << 8 |
                 png[idat + 3];
        if (std::equal(png.begin() + static_cast<std::ptrdiff_t>(idat + 4),
                       png.begin() + static_cast<std::ptrdiff_t>(idat + 8), "IDAT")) {
            break;
        }
    }
    EXPECT_LT(idat + 12 + length, png.size() + 1) << "no IDAT";
    Bytes pixels(1u << 22);
    uLongf size = pixels.size();
    EXPECT_EQ(uncompress(pixels.data(), &size, &png[idat + 8], length), Z_OK);
    pixels.resize(size);
    // The rows and a first MiB of zeros to a full flush, then the deflate of
    // the next MiB after it (which a full flush makes stand alone) again and
    // again; the stream never ends, as no reader gets so far.
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    Bytes zeros(1u << 20, 0);
    // Calls share one deflate stream, so only the first output carries the zlib header and the
    // pieces join into a single stream.
    const auto pack = [&](Bytes& in) {
        Bytes out(deflateBound(&stream, in.size()) + 64);
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(in.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(deflate(&stream, Z_FULL_FLUSH), Z_OK);
        out.resize(out.size() - stream.avail_out);
        return out;
    };
    Bytes packed = pack(pixels);
    const Bytes first = pack(zeros);
    const Bytes next = pack(zeros);
    deflateEnd(&stream);
    packed.insert(packed.end(), first.begin(), first.end());
    // first already counts as one MiB, so mib = 3 appends next twice.
    for (size_t i = 1; i < mib; ++i) {
        packed.insert(packed.end(), next.begin(), next.end());
    }
    Bytes chunk = {static_cast<uint8_t>(packed.size() >> 24),
                   static_cast<uint8_t>(packed.size() >> 16),
                   static_cast<uint8_t>(packed.size() >> 8),
                   static_cast<uint8_t>(packed.size()),
                   'I',
                   'D',
                   'A',
                   'T'};
    chunk.insert(chunk.end(), packed.begin(), packed.end());
    // A PNG chunk's CRC covers type and data but not the length, hence the 4 bytes skipped.
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<uint8_t>(crc >> shift));
    }
    // The new chunk takes the place of the old IDAT; the chunks before and after it are copied
    // unchanged.
    Bytes out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(idat));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(idat + 12 + length), png.end());
    return out;
}
