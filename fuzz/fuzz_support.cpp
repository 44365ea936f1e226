// fuzz_support.cpp: the work directory, the engine's reset and the tracking
// of the files a loader opens (fopen, fdopen and fclose are wrapped at link time).
#include "fuzz_support.h"
#include "init/init.h"
#include "main/reset_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "init/map.h"
#include "init/tables.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "pictures/bitmaps.h"
#include "platform/machine/fuzz_exits.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "render/renderer.h"
#include "vga/vga.h"

namespace fs = std::filesystem;

// Gives loader fuzz targets a private directory to run in and counts the files a loader leaves
// open. FuzzSetUp must come first, since writing, restoring and running all build on the directory
// it makes. The wrapped open calls record streams in a shared slot table only while FuzzRun has
// tracking on, and the wrapped close clears the slot again. Whatever is still in the table when
// the body ends is closed and counted.
extern "C" std::FILE* __real_fopen(const char* path, const char* mode);
extern "C" int __real_fclose(std::FILE* file);
extern "C" std::FILE* __real_fdopen(int fd, const char* mode);
extern "C" std::FILE* __wrap_fopen(const char* path, const char* mode);
extern "C" std::FILE* __wrap_fdopen(int fd, const char* mode);
extern "C" int __wrap_fclose(std::FILE* file);

namespace {

std::string workDir;
std::map<std::string, std::vector<char>> dataSet; // the data set's files, by name

// Files opened while FuzzRun tracks; a loader holds a handful at most.
constexpr int kTracked = 64;
// A null slot is free. FuzzRun empties the table before each body, so nothing carries over from an
// earlier run.
std::FILE* openFiles[kTracked];
bool tracking = false;

// A stream that was opened while tracking was off has no slot, and the search then changes
// nothing.
void Forget(std::FILE* file) {
    for (auto& slot : openFiles) {
        if (slot == file) {
            slot = nullptr;
            return;
        }
    }
}

// Runs at exit, so errors go to an error code instead of being thrown.
void RemoveWorkDir() {
    std::error_code ignored;
    fs::remove_all(workDir, ignored);
}

} // namespace

namespace {
std::FILE* Track(std::FILE* file) {
    if (file != nullptr && tracking) {
        for (auto& slot : openFiles) {
            if (slot == nullptr) {
                slot = file;
                return file;
            }
        }
        // Reached when all slots are taken: 64 streams may be open at once, and the 65th stops the
        // fuzzer.
        FuzzFail("fewer than 64 files open at once", __FILE__, __LINE__);
    }
    return file;
}
} // namespace

extern "C" std::FILE* __wrap_fopen(const char* path, const char* mode) {
    return Track(__real_fopen(path, mode));
}

extern "C" std::FILE* __wrap_fdopen(int fd, const char* mode) {
    return Track(__real_fdopen(fd, mode));
}

extern "C" int __wrap_fclose(std::FILE* file) {
    // The slot is cleared before the close, because the C library may hand the same pointer out
    // again for a later open.
    Forget(file);
    return __real_fclose(file);
}

void FuzzFail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

void FuzzSetUp() {
    char pattern[] = "/tmp/raywalk-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so the pattern is a writable array and
    // is copied only afterwards.
    FUZZ_CHECK(mkdtemp(pattern) != nullptr);
    workDir = pattern;
    std::atexit(RemoveWorkDir);
    for (const auto& entry : fs::directory_iterator(RAYWALK_DATA_DIR)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name == ".stamp") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        // Kept in memory so that FuzzRestoreFile can rewrite a file without going back to the data
        // directory.
        dataSet[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        fs::copy_file(entry.path(), fs::path(workDir) / name);
    }
}

void FuzzWriteFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = workDir + "/" + name;
    std::FILE* file = __real_fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(__real_fclose(file) == 0);
}

void FuzzRestoreFile(const char* name) {
    const auto found = dataSet.find(name);
    if (found == dataSet.end()) {
        // The result is ignored, as the file may not exist.
        std::remove((workDir + "/" + name).c_str());
        return;
    }
    const auto& bytes = found->second;
    FuzzWriteFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void FuzzResetEngine(uint32_t heapCapacity) {
    PlatformInit(heapCapacity);
    ResetAll();
}

FuzzOutcome FuzzRun(void (*body)(void*), void* context) {
    for (auto& slot : openFiles) {
        slot = nullptr;
    }
    // The loaders open their files by plain names; the fuzzer's own paths may
    // be relative to where it was started.
    const int home = open(".", O_RDONLY | O_DIRECTORY);
    // The old directory is held as a descriptor, so fchdir can return to it without knowing its
    // path.
    FUZZ_CHECK(home >= 0 && chdir(workDir.c_str()) == 0);
    tracking = true;
    const int status = FuzzCall(body, context);
    tracking = false;
    FUZZ_CHECK(fchdir(home) == 0 && close(home) == 0);
    int left = 0;
    for (auto& slot : openFiles) {
        if (slot != nullptr) {
            // Calls the real fclose directly, since this loop clears the slot itself.
            __real_fclose(slot);
            slot = nullptr;
            ++left;
        }
    }
    return {status, left};
}
