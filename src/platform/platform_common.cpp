// platform_common.cpp: the parts of the machine every backend shares: the far
// heap, program exits, the assertion stop, files, messages, the keyboard
// vector and the clock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/frame_pace.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

// ---------------------------------------------------------------- far heap

namespace {

// Free space is heapCapacity - heapUsed in unsigned arithmetic, so heapUsed must not exceed
// heapCapacity. FarAlloc, FarFree and FarHeapReset keep this by changing heapUsed together with
// the block table. Only the requested bytes are counted, not the C allocator's own overhead.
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
    // Comparing with the remainder avoids the overflow that heapUsed + bytes could have. With a
    // capacity of 532480 and 500000 in use, a request for 32480 bytes passes and one for 32481
    // gets nullptr.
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
    // The size is known only from the table, so it is taken before erase invalidates the iterator.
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

// Pointers handed out earlier dangle after this. The table is cleared only after the loop, because
// erasing inside it would invalidate the iteration.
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
    // strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good value.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // strtoull by itself skips leading blanks and accepts a sign, so -1 would wrap to a huge
    // value. Requiring a digit first rules out both, and the empty string too; the end check
    // rejects a tail, as in 640K.
    const bool digitsOnly = text[0] >= '0' && text[0] <= '9' && end != text && *end == '\0';
    if (!digitsOnly || errno == ERANGE || value > 0xFFFFFFFFull) {
        std::fprintf(stderr,
                     "%s: RAYWALK_HEAP must be a number of bytes from 0 to 4294967295, "
                     "not '%s'\n",
                     programName, PrintableText(text).c_str());
        return false;
    }
    *capacity = static_cast<uint32_t>(value);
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
        // snprintf returns the length the whole text needs, which can exceed the buffer. A report
        // of 600 characters is cut to 511, and the terminating NUL is not written.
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

namespace {
// Either AT_FDCWD, which makes openat resolve names from the current directory, or a descriptor
// owned here and closed when it is replaced.
int dataDirectory = AT_FDCWD;
std::string dataDirectoryName; // as given; empty for the current directory
} // namespace

std::FILE* Sys_OpenFile(const char* name, const char* mode) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = openat(dataDirectory, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    // Tests the open descriptor rather than the path, so the file checked is the one that will be
    // read. The zeroed status makes a failed fstat end as EINVAL.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return nullptr;
    }
    // The non-blocking flag served only the open and is cleared before a stream is made. On
    // success the stream owns fd and fclose closes it; on failure fd is closed here, with errno
    // saved because close may change it.
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file =
        flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, mode);
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

bool Sys_SetDataDirectory(const char* dir) {
    int fd = AT_FDCWD;
    if (dir != nullptr) {
        fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
    }
    // The new directory is already open at this point, so a failed open has left the old setting
    // intact. AT_FDCWD is a marker, not a descriptor to close.
    if (dataDirectory != AT_FDCWD) {
        close(dataDirectory);
    }
    dataDirectory = fd;
    dataDirectoryName = dir != nullptr ? dir : "";
    // Trailing slashes go so that Sys_DataFilePath can add its own: data// becomes data, while a
    // lone / stays.
    while (dataDirectoryName.size() > 1 && dataDirectoryName.back() == '/') {
        dataDirectoryName.pop_back();
    }
    return true;
}

std::string Sys_DataFilePath(const char* name) {
    if (dataDirectoryName.empty() || dataDirectoryName == ".") {
        return name;
    }
    // With the directory data, the name a.dat gives data/a.dat; with the root it gives /a.dat,
    // without a doubled slash.
    return dataDirectoryName + (dataDirectoryName == "/" ? "" : "/") + name;
}

// ---------------------------------------------------------------- messages

const char* programName = "raywalk";

std::string PrintableText(const char* text) {
    std::string printable;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Reading p[1] stays in bounds because *p is not the NUL; at the last byte it is the
        // terminator, which fails the C1 test.
        const auto next = static_cast<unsigned char>(p[1]);
        const bool c1 = c == 0xC2 && next >= 0x80 && next <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
            // Sized for the longest case: the pair C2 9B becomes eight characters, and the NUL
            // makes nine.
            char escaped[9];
            if (c1) {
                std::snprintf(escaped, sizeof escaped, "\\x%02x\\x%02x", c, next);
                ++p;
            } else {
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            }
            printable += escaped;
        } else {
            printable += static_cast<char>(c);
        }
    }
    return printable;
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
    // The port is filled first because the handler takes no argument and has to find the byte
    // there. The vector is called without a check, so it must not be null.
    keyboardPort = byte;
    keyboardVector();
}

// ---------------------------------------------------------------- clock

namespace {
std::chrono::steady_clock::time_point clockStart = std::chrono::steady_clock::now();
}

double Sys_Ticks() {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - clockStart;
    // Ten seconds give 182 ticks; the fraction is kept.
    return elapsed.count() * 18.2;
}

void PlatformCommonInit(uint32_t heapCapacityBytes) {
    clockStart = std::chrono::steady_clock::now();
    FarHeapReset(heapCapacityBytes);
    std::memset(vgaFrame, 0, sizeof vgaFrame);
    std::memset(vgaDac, 0, sizeof vgaDac);
    keyboardPort = 0;
    keyboardVector = SystemKeyboardHandler;
    FramePaceRestart();
}
