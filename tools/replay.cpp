// replay.cpp: raywalk-replay, the whole program on the headless machine,
// driven by a key script.
//
//   raywalk-replay [--data DIR] [--passes N] [--frames FILE] [--png DIR] [--trace FILE] [SCRIPT]
//
// The key script holds lines "PASS BYTE [BYTE ...]" (PASS decimal, the bytes
// hexadecimal, '#' to the end of the line a comment). The bytes of pass P go
// through the keyboard vector right after the frame that precedes the loop's
// test before pass P: frame 0 (the first, uncounted frame) precedes pass 0.
// Output paths and SCRIPT are taken relative to the directory the tool is
// started in; the program itself runs in DIR. Exit status 2 is the tool's own
// (bad options, a malformed script, an output it cannot write); every other
// status is the program's.
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "keyscript.h"
#include "main/driver.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

struct Options {
    std::string data;
    bool passesGiven = false;
    uint64_t passes = 0;
    std::string frames;
    std::string png;
    std::string trace;
    std::string script = "-";
};

// What the hooks work from while the program runs.
uint64_t shownFrames = 0;
uint64_t tracedPasses = 0;
FILE* framesFile = nullptr;
FILE* traceFile = nullptr;
std::string framesPath;
std::string tracePath;
std::string pngDir;
bool outputFailed = false;

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: raywalk-replay [--data DIR] [--passes N] [--frames FILE] "
                         "[--png DIR] [--trace FILE] [SCRIPT]\n");
    std::exit(2);
}

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "raywalk-replay: %s\n", message.c_str());
    std::exit(2);
}

// A decimal number >= 0 that fits 64 bits, digits only.
bool ParseDecimal(const std::string& text, uint64_t* value) {
    if (text.empty() || text.size() > 20) {
        return false;
    }
    uint64_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (result > (UINT64_MAX - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    bool scriptGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                Usage();
            }
            return argv[++i];
        };
        if (arg == "--data") {
            options.data = value();
        } else if (arg == "--passes") {
            options.passesGiven = true;
            if (!ParseDecimal(value(), &options.passes)) {
                Usage();
            }
        } else if (arg == "--frames") {
            options.frames = value();
        } else if (arg == "--png") {
            options.png = value();
        } else if (arg == "--trace") {
            options.trace = value();
        } else if (arg == "-h" || arg == "--help") {
            std::printf("usage: raywalk-replay [--data DIR] [--passes N] [--frames FILE] "
                        "[--png DIR] [--trace FILE] [SCRIPT]\n");
            std::exit(0);
        } else if ((arg.size() > 1 && arg[0] == '-') || arg.empty() || scriptGiven) {
            Usage();
        } else {
            options.script = arg;
            scriptGiven = true;
        }
    }
    return options;
}

FILE* OpenOutput(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Fail("cannot write '" + path + "': " + std::strerror(errno));
    }
    return file;
}

void OutputFailed(const std::string& path) {
    if (!outputFailed) {
        std::fprintf(stderr, "raywalk-replay: cannot write '%s': %s\n", path.c_str(),
                     std::strerror(errno));
    }
    outputFailed = true;
}

// After every ShowScreenBuffer: record the frame, then type what the script
// gives for the test that follows it.
void OnFrame() {
    const uint64_t frame = shownFrames++;
    if (framesFile != nullptr &&
        std::fwrite(vgaFrame, 1, kScreenBytes, framesFile) != kScreenBytes) {
        OutputFailed(framesPath);
    }
    if (!pngDir.empty()) {
        char name[40];
        std::snprintf(name, sizeof name, "/frame-%05" PRIu64 ".png", frame);
        if (!WriteFramePng((pngDir + name).c_str())) {
            outputFailed = true;
        }
    }
    FeedKeyScript(frame);
}

// After each pass's command, before its frame is cast.
void OnPass(uint8_t dispatchedScan) {
    const uint64_t pass = tracedPasses++;
    if (traceFile != nullptr &&
        std::fprintf(traceFile, "%" PRIu64 " %02x %d %d %d %d %u %u\n", pass,
                     static_cast<unsigned>(dispatchedScan), playerX, playerY, playerAngle, darkness,
                     static_cast<unsigned>(ceilingColour),
                     static_cast<unsigned>(floorColour)) < 0) {
        OutputFailed(tracePath);
    }
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    if (std::string error; !ReadKeyScript(options.script, &error)) {
        Fail(error);
    }
    StartKeyScript(options.passesGiven ? options.passes : KeyScriptEndPass());

    uint32_t capacity = 0;
    if (!FarHeapCapacityFromEnv(&capacity)) {
        return 1;
    }

    // The outputs are named from here; the program runs in --data.
    std::error_code error;
    const auto absolute = [&](const std::string& path) {
        return path.empty() ? path : std::filesystem::absolute(path, error).string();
    };
    framesPath = absolute(options.frames);
    tracePath = absolute(options.trace);
    pngDir = absolute(options.png);
    if (!options.data.empty() && chdir(options.data.c_str()) != 0) {
        Fail("cannot run in '" + options.data + "': " + std::strerror(errno));
    }
    if (!pngDir.empty()) {
        std::filesystem::create_directories(pngDir, error);
        if (error || !std::filesystem::is_directory(pngDir)) {
            Fail("cannot make the directory '" + options.png + "'");
        }
    }
    if (!framesPath.empty()) {
        framesFile = OpenOutput(framesPath);
    }
    if (!tracePath.empty()) {
        traceFile = OpenOutput(tracePath);
    }

    PlatformInit(capacity);
    headlessPresentHook = OnFrame;
    headlessPassHook = OnPass;
    const int status = RunProgram();

    for (auto [file, path] : {std::pair{framesFile, framesPath}, std::pair{traceFile, tracePath}}) {
        if (file != nullptr && std::fclose(file) != 0) {
            OutputFailed(path);
        }
    }
    return outputFailed ? 2 : status;
}
