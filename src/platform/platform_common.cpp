// platform_common.cpp: the parts of the machine every backend shares: the far
// heap, program exits, the assertion stop, files, the keyboard vector and the clock.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/window.h"

// ---------------------------------------------------------------- far heap

namespace {

uint32_t heapCapacity = kFarHeapDefault;
uint32_t heapUsed = 0;
// Live blocks and their sizes. Reserved once so that no allocation of the
// main loop (there is none) could hide in a rehash.
std::unordered_map<void*, uint32_t>& LiveBlocks() {
    static std::unordered_map<void*, uint32_t> blocks(64);
    return blocks;
}

} // namespace

void* FarAlloc(uint32_t bytes) {
    if (bytes == 0 || bytes > kFarBlockMax || bytes > heapCapacity - heapUsed) {
        return nullptr;
    }
    void* block = std::calloc(1, bytes);
    if (block == nullptr) {
        return nullptr;
    }
    LiveBlocks().emplace(block, bytes);
    heapUsed += bytes;
    return block;
}

void FarFree(void* block) {
    if (block == nullptr) {
        return;
    }
    auto& blocks = LiveBlocks();
    const auto found = blocks.find(block);
    if (found == blocks.end()) {
        return; // not ours: never freed twice
    }
    heapUsed -= found->second;
    blocks.erase(found);
    std::free(block);
}

uint32_t FarCoreLeft() {
    return heapCapacity - heapUsed;
}

uint32_t FarLiveBlocks() {
    return static_cast<uint32_t>(LiveBlocks().size());
}

void FarHeapReset(uint32_t capacity) {
    for (auto& [block, bytes] : LiveBlocks()) {
        std::free(block);
    }
    LiveBlocks().clear();
    heapUsed = 0;
    heapCapacity = capacity;
}

bool FarHeapCapacityFromEnv(uint32_t* capacity) {
    const char* text = std::getenv("RAYWALK_HEAP");
    if (text == nullptr) {
        *capacity = kFarHeapDefault;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    const bool digitsOnly = text[0] >= '0' && text[0] <= '9' && end != text && *end == '\0';
    if (!digitsOnly || errno == ERANGE || value > 0xFFFFFFFFull) {
        std::fprintf(stderr,
                     "raywalk: RAYWALK_HEAP must be a number of bytes from 0 to 4294967295, "
                     "not '%s'\n",
                     text);
        return false;
    }
    *capacity = static_cast<uint32_t>(value);
    return true;
}

// ---------------------------------------------------------------- frame pace

bool FramePaceFromEnv(uint32_t* framesPerSecond) {
    const char* text = std::getenv("RAYWALK_FPS");
    if (text == nullptr) {
        *framesPerSecond = kDefaultFps;
        return true;
    }
    uint32_t value = 0;
    bool ok = text[0] != '\0';
    for (const char* p = text; ok && *p != '\0'; ++p) {
        ok = *p >= '0' && *p <= '9' && value <= kMaxFps;
        value = value * 10 + static_cast<uint32_t>(*p - '0');
    }
    if (!ok || value > kMaxFps) {
        std::fprintf(stderr,
                     "raywalk: RAYWALK_FPS must be a number of frames per second from 0 to %u "
                     "(0: as fast as possible), not '%s'\n",
                     kMaxFps, text);
        return false;
    }
    *framesPerSecond = value;
    return true;
}

// ---------------------------------------------------------------- exits

void WriteAssertionReport(const char* expression, const char* file, int line) {
    char text[512];
    const int length = std::snprintf(text, sizeof text,
                                     "Assertion failed: %s, file %s, line %d\n"
                                     "Abnormal program termination\r\n",
                                     expression, file, line);
    if (length > 0) {
        const size_t count = static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length)
                                                                       : sizeof text - 1;
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, count);
    }
}

// The fuzz build has its own pair (fuzz_exits.cpp) that can return to a fuzz target.
#ifndef RAYWALK_FUZZ_EXITS
void Sys_Exit(int status) {
    std::exit(status);
}

void Sys_AssertStop(const char* expression, const char* file, int line) {
    WriteAssertionReport(expression, file, line);
    _exit(3);
}
#endif

// ---------------------------------------------------------------- files

std::FILE* Sys_OpenFile(const char* name, const char* mode) {
    std::FILE* file = std::fopen(name, mode);
    struct stat status;
    if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

// ---------------------------------------------------------------- keyboard

uint8_t vgaFrame[kScreenBytes];
uint8_t vgaDac[768];
volatile uint8_t keyboardPort;

namespace {
void SystemKeyboardHandler() {} // the system's own handler: the byte goes nowhere we read
InterruptHandler keyboardVector = SystemKeyboardHandler;
} // namespace

InterruptHandler Kbd_GetVector() {
    return keyboardVector;
}
void Kbd_SetVector(InterruptHandler handler) {
    keyboardVector = handler;
}

void Kbd_Deliver(uint8_t byte) {
    keyboardPort = byte;
    keyboardVector();
}

// ---------------------------------------------------------------- clock

namespace {
std::chrono::steady_clock::time_point clockStart = std::chrono::steady_clock::now();
}

double Sys_Ticks() {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - clockStart;
    return elapsed.count() * 18.2;
}

void PlatformCommonInit(uint32_t heapCapacityBytes) {
    clockStart = std::chrono::steady_clock::now();
    FarHeapReset(heapCapacityBytes);
    std::memset(vgaFrame, 0, sizeof vgaFrame);
    std::memset(vgaDac, 0, sizeof vgaDac);
    keyboardPort = 0;
    keyboardVector = SystemKeyboardHandler;
}
