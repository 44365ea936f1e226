// memory_failure_test.cpp: start-up with a far heap too small for each of
// its allocations in turn, through raywalk-replay and RAYWALK_HEAP.
//
// The thresholds come from the sizes of the blocks that start-up allocates,
// in its order: the eight tables, ScreenBuffer, the title picture (freed once
// shown), each texture's pixels and the scratch block of its transposition
// (freed at once), then the map and its two grids. A heap one byte short of
// what an allocation needs makes it the first to fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support.h"

namespace {

enum class Failure {
    Tables,    // "\nCould not load trig tables!\n" on standard error, status 1
    Assertion, // the assertion stop, status 3
    Texture,   // the load message with code 1 on standard output, status 1
    Transpose, // the transposition message on standard output, status 1
    None,      // not a failure: start-up goes on (the title picture)
};

struct Allocation {
    std::string what;
    uint32_t bytes;
    bool freedAtOnce; // released before the next allocation
    Failure failure;
    std::string detail; // the texture's file name, or the assertion's expression
    std::string file;   // the assertion's source file
    int line = 0;       // the assertion's line
};

// width * height from a PCX file's header.
uint32_t PcxPixels(const std::string& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 128) {
        return 0;
    }
    const auto word = [&](size_t at) {
        return static_cast<int16_t>(static_cast<uint16_t>(
            static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8)));
    };
    const int32_t width = word(8) + 1 - word(4);
    const int32_t height = word(10) + 1 - word(6);
    return static_cast<uint32_t>(width * height);
}

// Start-up's allocations in their order.
std::vector<Allocation> StartUpAllocations() {
    const std::vector<std::string> names = DataSetNames();
    std::vector<Allocation> all;
    all.push_back({"sinTable", 481 * 4, false, Failure::Tables, "", "", 0});
    for (const char* table :
         {"tanTable", "cotTable", "yDistTable", "xDistTable", "yStepTable", "xStepTable"}) {
        all.push_back({table, 1920 * 4, false, Failure::Tables, "", "", 0});
    }
    all.push_back({"viewCorrection", 320 * 4, false, Failure::Tables, "", "", 0});
    all.push_back(
        {"ScreenBuffer", 64000, false, Failure::Assertion, "ScreenBuffer != NULL", "vga.cpp", 80});
    const std::string dir = std::string(RAYWALK_DATA_DIR) + "/";
    all.push_back(
        {"title picture", PcxPixels(dir + names.at(1) + ".pcx"), true, Failure::None, "", "", 0});
    for (size_t i = 2; i < 18; ++i) {
        const std::string file = names.at(i) + ".pcx";
        const uint32_t pixels = PcxPixels(dir + file);
        all.push_back({"pixels of " + file, pixels, false, Failure::Texture, file, "", 0});
        all.push_back({"transposition of " + file, pixels, true, Failure::Transpose, file, "", 0});
    }
    all.push_back({"map", 64 * 64, false, Failure::Assertion, "map != NULL", "map.cpp", 162});
    all.push_back(
        {"xzWalls", 65 * 65, false, Failure::Assertion, "xzWalls != NULL", "map.cpp", 168});
    all.push_back(
        {"yzWalls", 65 * 65, false, Failure::Assertion, "yzWalls != NULL", "map.cpp", 171});
    return all;
}

// Bytes in use before allocation `index`, and in all once start-up is done.
uint32_t UsedBefore(const std::vector<Allocation>& all, size_t index) {
    uint32_t used = 0;
    for (size_t i = 0; i < index && i < all.size(); ++i) {
        if (!all[i].freedAtOnce) {
            used += all[i].bytes;
        }
    }
    return used;
}

// The allocation that fails first with a heap of `capacity` bytes, or null.
const Allocation* FirstFatalFailure(const std::vector<Allocation>& all, uint32_t capacity) {
    uint32_t used = 0;
    for (const Allocation& a : all) {
        if (a.bytes > capacity - used) {
            if (a.failure != Failure::None) {
                return &a;
            }
            continue; // not had, and not missed
        }
        if (!a.freedAtOnce) {
            used += a.bytes;
        }
    }
    return nullptr;
}

// The whole program on a copy of the data set, Esc released before the first pass.
void ExpectOutcome(const ScratchDir& data, const std::vector<Allocation>& all, uint32_t capacity) {
    const RunResult run =
        RunReplay(data.path(), "", {}, {"RAYWALK_HEAP=" + std::to_string(capacity)});
    ASSERT_FALSE(run.timedOut);
    const Allocation* fails = FirstFatalFailure(all, capacity);
    if (fails == nullptr) {
        const uint32_t left = capacity - UsedBefore(all, all.size());
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out.rfind("Memory: " + std::to_string(left >> 10) + "k\n", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
        return;
    }
    SCOPED_TRACE("expected to fail: " + fails->what);
    switch (fails->failure) {
    case Failure::Tables:
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "\nCould not load trig tables!\n");
        EXPECT_EQ(run.out, "");
        break;
    case Failure::Assertion:
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "Assertion failed: " + fails->detail + ", file " + fails->file +
                               ", line " + std::to_string(fails->line) +
                               "\nAbnormal program termination\r\n");
        EXPECT_EQ(run.out, "");
        break;
    case Failure::Texture:
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "\nLoad PCX file '" + fails->detail + "' failed! (code 1)\n");
        EXPECT_EQ(run.err, "");
        break;
    case Failure::Transpose:
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "\nUnable to transpose bitmap: " + fails->detail + "\n");
        EXPECT_EQ(run.err, "");
        break;
    case Failure::None:
        break;
    }
}

TEST(MemoryFailure, EachStartUpAllocationOneByteShortStopsWithItsOwnReport) {
    ScratchDir data;
    data.CopyDataSet();
    const std::vector<Allocation> all = StartUpAllocations();
    ASSERT_EQ(all.size(), 8u + 1u + 1u + 32u + 3u);
    for (const Allocation& a : all) {
        ASSERT_GT(a.bytes, 0u) << a.what;
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const uint32_t capacity = UsedBefore(all, i) + all[i].bytes - 1;
        {
            SCOPED_TRACE(all[i].what + " one byte short: RAYWALK_HEAP=" + std::to_string(capacity));
            ExpectOutcome(data, all, capacity);
        }
        // Exactly enough for it: the next block decides.
        SCOPED_TRACE(all[i].what + " just had: RAYWALK_HEAP=" + std::to_string(capacity + 1));
        ExpectOutcome(data, all, capacity + 1);
    }
}

TEST(MemoryFailure, EdgesOfTheHeap) {
    ScratchDir data;
    data.CopyDataSet();
    const std::vector<Allocation> all = StartUpAllocations();
    const uint32_t needed = UsedBefore(all, all.size());
    for (const uint32_t capacity : {0u, 1u, needed, needed + 1023, needed + 1024, 655360u}) {
        SCOPED_TRACE("RAYWALK_HEAP=" + std::to_string(capacity));
        ExpectOutcome(data, all, capacity);
    }
}

} // namespace
