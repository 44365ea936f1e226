// platform_common.cpp: the parts of the machine both backends share: the far
// heap, program exits, the assertion stop and frame screenshots.
#include <fcntl.h>
#include <png.h>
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
int dataDirectory = AT_FDCWD;
}

std::FILE* Sys_OpenFile(const char* name, const char* mode) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = openat(dataDirectory, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return nullptr;
    }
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
    if (dataDirectory != AT_FDCWD) {
        close(dataDirectory);
    }
    dataDirectory = fd;
    return true;
}

// ---------------------------------------------------------------- messages

const char* programName = "raywalk";

std::string PrintableText(const char* text) {
    std::string printable;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const auto next = static_cast<unsigned char>(p[1]);
        const bool c1 = c == 0xC2 && next >= 0x80 && next <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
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

// ---------------------------------------------------------------- screenshots

bool WriteFramePng(const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot write '%s': %s\n", programName,
                     PrintableText(path).c_str(), std::strerror(errno));
        return false;
    }
    // libpng's errors come back here without a message of its own; the reason
    // is then the failed write's errno, or libpng's text.
    static const char* pngReason = nullptr;
    pngReason = nullptr;
    errno = 0;
    const auto onError = [](png_structp failed, png_const_charp message) {
        pngReason = message;
        png_longjmp(failed, 1);
    };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError,
                                              [](png_structp, png_const_charp) {});
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // The partial file goes: only a whole frame is left behind.
    const auto fail = [&](int error) {
        std::remove(path);
        std::fprintf(stderr, "%s: cannot write '%s': %s\n", programName,
                     PrintableText(path).c_str(),
                     error != 0             ? std::strerror(error)
                     : pngReason != nullptr ? pngReason
                                            : "out of memory");
        return false;
    };
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        const int error = errno;
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return fail(error);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    static uint8_t row[kScreenWidth * 3];
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint8_t* entry = &vgaDac[3 * vgaFrame[y * kScreenWidth + x]];
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = entry[c] & 63;
                row[3 * x + c] = static_cast<uint8_t>((v << 2) | (v >> 4));
            }
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && flushed) {
        error = errno;
    } else if (flushed) {
        return true;
    }
    return fail(error);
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
