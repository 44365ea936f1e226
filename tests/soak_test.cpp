// soak_test.cpp: a long seeded walk through the default map, with every
// command key held for random stretches.
//
// Over 200,000 passes the player must stay inside empty cells, the report
// must count every pass (frameCount itself wraps at 65536), and the main loop must allocate
// nothing: neither the far heap's accounting nor a counting allocator may
// move between the first frame and the end of the loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "init/init.h"
#include "init/map.h"
#include "init/tables.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "main/reset_all.h"
#include "pictures/bitmaps.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "render/renderer.h"
#include "support.h"
#include "vga/vga.h"

// ---------------------------------------------------------------- counting allocator
// Every allocation of the process is counted while `countAllocations` is set:
// operator new always, malloc and its kin where no sanitizer owns them.

namespace {
std::atomic<bool> countAllocations{false};
std::atomic<uint64_t> allocations{0};

void NoteAllocation() {
    if (countAllocations.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

void* AllocateOrThrow(std::size_t bytes) {
    NoteAllocation();
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) {
        return block;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
    NoteAllocation();
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (bytes + align - 1) / align * align;
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}
} // namespace

void* operator new(std::size_t bytes) {
    return AllocateOrThrow(bytes);
}
void* operator new[](std::size_t bytes) {
    return AllocateOrThrow(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    NoteAllocation();
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    NoteAllocation();
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    if (void* block = AllocateAligned(bytes, alignment)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    if (void* block = AllocateAligned(bytes, alignment)) {
        return block;
    }
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_UNDEFINED__)
// glibc lets a program replace malloc, calloc, realloc and free; these count
// and hand over to glibc's own.
extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* block, std::size_t bytes);
void __libc_free(void* block);

void* malloc(std::size_t bytes) noexcept {
    NoteAllocation();
    return __libc_malloc(bytes);
}
void* calloc(std::size_t count, std::size_t bytes) noexcept {
    NoteAllocation();
    return __libc_calloc(count, bytes);
}
void* realloc(void* block, std::size_t bytes) noexcept {
    NoteAllocation();
    return __libc_realloc(block, bytes);
}
void free(void* block) noexcept {
    __libc_free(block);
}
}
#define RAYWALK_COUNTS_MALLOC 1
#endif

// ---------------------------------------------------------------- the walk

namespace {

constexpr uint32_t kPasses = 200000;

struct KeyEvent {
    uint32_t pass;
    std::vector<uint8_t> bytes;
};

// Keys held for random stretches, from a fixed seed: mostly walking and
// turning, some darkness steps, idle stretches and Esc presses (which stop
// a command but do not quit). Grey arrows come with their 0xE0 prefix now and
// then. The last stretch is released before the end.
std::vector<KeyEvent> SoakSchedule() {
    struct Key {
        uint8_t make;
        bool grey;
        uint32_t longest;
        int weight;
    };
    static const Key keys[] = {
        {0x48, true, 300, 34}, // Up
        {0x50, true, 120, 10}, // Down
        {0x4B, true, 40, 15},  // Left
        {0x4D, true, 40, 15},  // Right
        {0x4E, false, 10, 5},  // keypad +
        {0x4A, false, 10, 5},  // keypad -
        {0x00, false, 50, 10}, // nothing held
        {0x01, false, 20, 6},  // Esc pressed, not released
    };
    std::vector<int> weights;
    for (const Key& key : keys) {
        weights.push_back(key.weight);
    }
    std::mt19937 random(20240611u);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::vector<KeyEvent> events;
    uint32_t pass = 0;
    while (pass < kPasses) {
        const Key& key = keys[pick(random)];
        const uint32_t length = std::uniform_int_distribution<uint32_t>(1, key.longest)(random);
        const bool prefix = key.grey && (random() & 1u) != 0;
        if (key.make != 0) {
            KeyEvent press{pass, {}};
            if (prefix) {
                press.bytes.push_back(0xE0);
            }
            press.bytes.push_back(key.make);
            events.push_back(press);
        }
        pass += length;
        if (key.make != 0 && key.make != 0x01 && pass < kPasses) {
            KeyEvent release{pass, {}};
            if (prefix) {
                release.bytes.push_back(0xE0);
            }
            release.bytes.push_back(static_cast<uint8_t>(key.make | 0x80));
            events.push_back(release);
        }
    }
    return events;
}

std::string ScriptText(const std::vector<KeyEvent>& events) {
    std::string text = "# soak: keys held for random stretches\n";
    char byte[8];
    for (const KeyEvent& event : events) {
        text += std::to_string(event.pass);
        for (uint8_t b : event.bytes) {
            std::snprintf(byte, sizeof byte, " %02x", b);
            text += byte;
        }
        text += '\n';
    }
    return text;
}

// The cells of a world.map, read here with the stream's own hex conversion.
std::vector<uint8_t> ReadCells(const std::string& path) {
    std::istringstream text(ReadFile(path));
    std::vector<uint8_t> cells;
    unsigned value = 0;
    while (cells.size() < 4096 && text >> std::hex >> value) {
        cells.push_back(static_cast<uint8_t>(value));
    }
    return cells;
}

bool InsideEmptyCell(const std::vector<uint8_t>& cells, int x, int y) {
    return x >= 0 && x < 4096 && y >= 0 && y < 4096 && cells[(x >> 6) + (y >> 6) * 64] == 0;
}

std::string Where(uint32_t pass, int x, int y) {
    return "pass " + std::to_string(pass) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
           "), cell (" + std::to_string(x >> 6) + ", " + std::to_string(y >> 6) + ")";
}

std::string ExpectedFramesLine() {
    return "Frames: " + std::to_string(kPasses) + "\n";
}

// ---------------------------------------------------------------- through raywalk-replay

TEST(Soak, ReplayedWalkStaysInsideEmptyCells) {
    ScratchDir data;
    data.CopyDataSet();
    const std::vector<uint8_t> cells = ReadCells(data / kMapFile);
    ASSERT_EQ(cells.size(), 4096u);
    const std::string trace = data / "soak.trace";

    const RunResult run = RunProgram({RAYWALK_REPLAY, "--data", data.path(), "--passes",
                                      std::to_string(kPasses), "--trace", trace, "-"},
                                     data.path(), {}, ScriptText(SoakSchedule()), 600);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(ExpectedFramesLine()), std::string::npos) << run.out;

    std::ifstream lines(trace);
    std::string line;
    uint32_t passes = 0;
    std::string firstOutside;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        uint32_t pass = 0;
        std::string scan;
        int x = 0, y = 0;
        fields >> pass >> scan >> x >> y;
        ASSERT_EQ(pass, passes) << line;
        if (firstOutside.empty() && !InsideEmptyCell(cells, x, y)) {
            firstOutside = Where(pass, x, y);
        }
        ++passes;
    }
    EXPECT_EQ(passes, kPasses);
    EXPECT_EQ(firstOutside, "") << "the player left the empty cells";
}

// ---------------------------------------------------------------- in-process

struct SoakState {
    const std::vector<KeyEvent>* events = nullptr;
    const std::vector<uint8_t>* cells = nullptr;
    size_t nextEvent = 0;
    uint32_t passes = 0;
    uint32_t heapFree = 0;
    uint32_t heapBlocks = 0;
    uint32_t heapMoved = 0; // frames after which the far heap was not as after the first
    uint32_t firstOutsidePass = 0;
    int firstOutsideX = 0, firstOutsideY = 0;
    bool outside = false;
};
SoakState soak;

// After each frame: check the far heap, then type the bytes of the pass whose
// test comes next (the first frame precedes pass 0).
void SoakPresent(uint64_t frame) {
    if (frame == 0) {
        soak.heapFree = FarCoreLeft();
        soak.heapBlocks = FarLiveBlocks();
        allocations.store(0);
        countAllocations.store(true);
    } else if (FarCoreLeft() != soak.heapFree || FarLiveBlocks() != soak.heapBlocks) {
        ++soak.heapMoved;
    }
    const uint64_t pass = frame;
    const auto& events = *soak.events;
    while (soak.nextEvent < events.size() && events[soak.nextEvent].pass == pass) {
        for (uint8_t b : events[soak.nextEvent].bytes) {
            Kbd_Deliver(b);
        }
        ++soak.nextEvent;
    }
    if (pass == kPasses) {
        countAllocations.store(false);
        Kbd_Deliver(0x81);
    }
}

void SoakPass(uint8_t) {
    if (!soak.outside && !InsideEmptyCell(*soak.cells, playerX, playerY)) {
        soak.outside = true;
        soak.firstOutsidePass = soak.passes;
        soak.firstOutsideX = playerX;
        soak.firstOutsideY = playerY;
    }
    ++soak.passes;
}

TEST(Soak, MainLoopAllocatesNothing) {
    ScratchDir data;
    data.CopyDataSet();
    const std::vector<KeyEvent> events = SoakSchedule();
    const std::vector<uint8_t> cells = ReadCells(data / kMapFile);
    ASSERT_EQ(cells.size(), 4096u);
    const auto home = std::filesystem::current_path();
    ASSERT_EQ(chdir(data.path().c_str()), 0);

    PlatformInit(kFarHeapDefault);
    ResetAll();
    soak = SoakState{};
    soak.events = &events;
    soak.cells = &cells;
    frameShownHook = SoakPresent;
    headlessPassHook = SoakPass;
    testing::internal::CaptureStdout();
    const int status = RunProgram();
    const std::string report = testing::internal::GetCapturedStdout();
    countAllocations.store(false);
    const uint16_t frames = frameCount;
    frameShownHook = nullptr;
    headlessPassHook = nullptr;
    ResetAll();
    FarHeapReset(kFarHeapDefault);
    ASSERT_EQ(chdir(home.c_str()), 0);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(soak.passes, kPasses);
    EXPECT_EQ(frames, kPasses % 65536);
    EXPECT_NE(report.find(ExpectedFramesLine()), std::string::npos) << report;
    EXPECT_EQ(soak.heapMoved, 0u) << "frames after which the far heap had changed";
    EXPECT_EQ(allocations.load(), 0u) << "allocations in the main loop";
    EXPECT_FALSE(soak.outside) << "the player left the empty cells: "
                               << Where(soak.firstOutsidePass, soak.firstOutsideX,
                                        soak.firstOutsideY);
}

// The counting allocator itself, so that a zero above means something.
TEST(Soak, CountingAllocatorSeesAllocations) {
    allocations.store(0);
    countAllocations.store(true);
    auto* viaNew = new std::vector<int>(100);
#ifdef RAYWALK_COUNTS_MALLOC
    void* viaMalloc = std::malloc(100);
#endif
    countAllocations.store(false);
#ifdef RAYWALK_COUNTS_MALLOC
    std::free(viaMalloc);
    EXPECT_GE(allocations.load(), 3u);
#else
    EXPECT_GE(allocations.load(), 2u);
#endif
    delete viaNew;
}

} // namespace
