// map_test.cpp: reading world.map, building the wall-line grids, and the
// maps that LoadMap rejects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "world_support.h"

namespace {

using world::Cells;

// Reads `text` as world.map with the builder alone (no usability checks).
Cells ReadCells(const std::string& text) {
    world::LoadWorldText(text);
    // Copied out because the global block goes away with UnloadWorld, while the caller still
    // compares the cells.
    Cells cells(::map, ::map + 4096);
    return cells;
}

class MapReader : public ::testing::Test {
  protected:
    void TearDown() override { world::UnloadWorld(); }
};

struct ReadCase {
    const char* name;
    std::string text;
    std::map<int, uint8_t> cells; // every other cell is 0
};

// A number that cannot be read still uses up its cell: "- 5 0x 6" leaves cells 0 and 2 at 0 and
// puts 5 and 6 in cells 1 and 3. A bad character is not consumed, so every later read stops at it:
// "1 00x5 7" gives 1, then 00, and the x ends the rest. Values keep their low 8 bits, so 101
// becomes 0x01 and -0x10 becomes 0xF0.
TEST_F(MapReader, ReadsNumbersAsFormattedHexInput) {
    const ReadCase cases[] = {
        {"short file", "1 2 3", {{0, 1}, {1, 2}, {2, 3}}},
        {"bad token stops every later read", "1 2 G 3 4", {{0, 1}, {1, 2}}},
        {"digits then a bad character", "5G 6", {{0, 5}}},
        {"zero then x then nothing", "1 00x5 7", {{0, 1}}},
        {"wide numbers keep their low 8 bits",
         "101 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7A 1234",
         {{0, 0x01}, {1, 0x7A}, {2, 0x34}}},
        {"prefixes, cases and signs",
         "0x1F 0X2e aB +C -1 -0x10",
         {{0, 0x1F}, {1, 0x2E}, {2, 0xAB}, {3, 0x0C}, {4, 0xFF}, {5, 0xF0}}},
        {"every kind of white space",
         "1\t2\r\n3\n\n\v4\f5",
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        // A lone sign or prefix is no number; the blank that ended it is skipped
        // by the next read, as fscanf does.
        {"lone sign and lone prefix", "- 5 0x 6", {{1, 5}, {3, 6}}},
        {"sign before a bad character", "-G 5", {}},
        {"empty file", "", {}},
        {"line breaks carry no meaning", "1\n2 3\n\n\n4", {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Cells cells = ReadCells(c.text);
        for (int i = 0; i < 4096; ++i) {
            const auto found = c.cells.find(i);
            // Cells the case does not list must be 0, so a value that lands in the wrong cell
            // fails as well as a missing one.
            ASSERT_EQ(cells[static_cast<size_t>(i)], found == c.cells.end() ? 0 : found->second)
                << "cell " << i;
        }
    }
}

TEST_F(MapReader, TextAfterThe4096thNumberIsNeverRead) {
    std::string text;
    for (int i = 0; i < 4096; ++i) {
        // The last number differs from the 1s before it and from the 2 after it, so cell 4095
        // shows whether reading stopped at the right place.
        text += i == 4095 ? "E " : "1 ";
    }
    const Cells cells = ReadCells(text + "2 3 G 4");
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[4094], 1);
    EXPECT_EQ(cells[4095], 0x0E);
}

TEST_F(MapReader, AnEmptyFileGivesAnEmptyMapAndZeroGrids) {
    ReadCells("");
    EXPECT_EQ(mapWidth, 64);
    EXPECT_EQ(mapHeight, 64);
    // The 3 counts the blocks that LoadMap allocates: the map and the two wall grids.
    EXPECT_EQ(FarLiveBlocks(), 8u + 3u);
    for (int i = 0; i < 4225; ++i) {
        ASSERT_EQ(xzWalls[i], 0) << i;
        ASSERT_EQ(yzWalls[i], 0) << i;
    }
}

// ------------------------------------------------------------ the grids

// Indices of the non-zero bytes of a grid.
std::map<int, uint8_t> Marked(const uint8_t* grid) {
    std::map<int, uint8_t> marked;
    for (int i = 0; i < 4225; ++i) {
        if (grid[i] != 0) {
            marked[i] = grid[i];
        }
    }
    return marked;
}

// A cell at column k and row j has index m = 64 * j + k. Its sides are bytes m and m + 1 of
// xzWalls and bytes m and m + 64 of yzWalls. Cell (5, 7) has m = 453, so it marks 453 and 454 in
// the first grid and 453 and 517 in the second.
TEST_F(MapReader, ASingleCellMarksItsFourSides) {
    struct Case {
        int k, j;
        uint8_t v;
    };
    // The corners and borders are where m + 1 or m + 64 leaves the row or the map: (63, 63) marks
    // xzWalls[4096] and yzWalls[4159]. The value 0x43 shows that the grids take the whole byte,
    // high bits included.
    for (const Case c : {Case{5, 7, 3}, Case{0, 0, 1}, Case{63, 63, 9}, Case{63, 5, 0x43},
                         Case{0, 6, 7}, Case{10, 63, 16}}) {
        SCOPED_TRACE(testing::Message() << c.k << ", " << c.j);
        Cells cells = world::EmptyCells();
        world::SetCell(cells, c.k, c.j, c.v);
        world::LoadWorld(cells);
        const int m = 64 * c.j + c.k;
        EXPECT_EQ(Marked(xzWalls), (std::map<int, uint8_t>{{m, c.v}, {m + 1, c.v}}));
        EXPECT_EQ(Marked(yzWalls), (std::map<int, uint8_t>{{m, c.v}, {m + 64, c.v}}));
    }
}

TEST_F(MapReader, ASharedSegmentKeepsTheLaterWrite) {
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, uint8_t>> cells;
        // Points to the grid's global pointer, not to the grid, because the table is built before
        // LoadWorld has allocated the blocks.
        const uint8_t* const* grid;
        int index;
        uint8_t value;
    };
    // Cells are written in rising index order, so the later cell wins a shared byte. Cell (63, 5)
    // has index 383 and marks 384, which is also the first byte of cell (0, 6). In the same way
    // (10, 10) marks 651 before (11, 10) does, and (10, 20) marks 1354 before (10, 21) does.
    const Case cases[] = {
        // Right edge of row 5 and left edge of row 6 are one byte.
        {"border byte, both solid", {{63, 5, 3}, {0, 6, 7}}, &xzWalls, 384, 7},
        {"border byte, right edge only", {{63, 5, 3}}, &xzWalls, 384, 3},
        {"border byte, left edge only", {{0, 6, 7}}, &xzWalls, 384, 7},
        {"side by side in a row", {{10, 10, 2}, {11, 10, 5}}, &xzWalls, 64 * 10 + 11, 5},
        {"one above the other", {{10, 20, 2}, {10, 21, 5}}, &yzWalls, 64 * 21 + 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells = world::EmptyCells();
        for (const auto& [k, j, v] : c.cells) {
            world::SetCell(cells, k, j, v);
        }
        world::LoadWorld(cells);
        EXPECT_EQ((*c.grid)[c.index], c.value);
    }
}

TEST_F(MapReader, NoCellWritesBeyondByte4159) {
    Cells cells(4096);
    for (int i = 0; i < 4096; ++i) {
        // Gives values 1 to 16 and never 0, so each write of a cell leaves a visible mark.
        cells[static_cast<size_t>(i)] = static_cast<uint8_t>(1 + i % 16);
    }
    world::LoadWorld(cells);
    for (int k = 0; k < 64; ++k) {
        // The bottom row, cells 4032 to 4095, makes its second write 64 bytes on, which fills 4096
        // to 4159 and nothing later.
        ASSERT_EQ(yzWalls[4096 + k], cells[static_cast<size_t>(63 * 64 + k)]) << k;
    }
    // The last cell's right side is the one xzWalls byte past 4095; the bytes after it must still
    // be 0.
    EXPECT_EQ(xzWalls[4096], cells[4095]);
    for (int i = 4097; i < 4225; ++i) {
        ASSERT_EQ(xzWalls[i], 0) << i;
    }
    for (int i = 4160; i < 4225; ++i) {
        ASSERT_EQ(yzWalls[i], 0) << i;
    }
}

// ------------------------------------------------------------ failure paths

// Through RAYWALK_HEAP as the program reads it, in a child process.
void StopWithHeap(uint32_t heap, const std::string& mapPath) {
    // EXPECT_EXIT runs this in a child process, so the changed environment and heap do not reach
    // the other tests.
    setenv("RAYWALK_HEAP", std::to_string(heap).c_str(), 1);
    uint32_t capacity = 0;
    if (!FarHeapCapacityFromEnv(&capacity)) {
        // A status that no case expects, so a rejected RAYWALK_HEAP cannot pass for one of the
        // stops under test.
        std::_Exit(99);
    }
    FarHeapReset(capacity);
    ResetMap();
    LoadMap(mapPath.c_str());
    // Reached when all three blocks were allocated; without an exit of its own the child would not
    // count as having ended with status 0.
    std::_Exit(0);
}

TEST(MapFailureDeathTest, EachBlockHasItsAssertionStop) {
    ScratchDir dir;
    WriteFile(dir / kMapFile, world::MapText(world::BoxCells()));
    const std::string path = dir / kMapFile;
    // The blocks are taken in the order map (4096 bytes), xzWalls (4225), yzWalls (4225). Each
    // heap here is too small for exactly the next one: 4096 + 4224 holds the map and leaves
    // xzWalls one byte short. The last heap, 12546 bytes, fits all three with nothing to spare and
    // must run silently.
    EXPECT_EXIT(StopWithHeap(0, path), testing::ExitedWithCode(3),
                "^Assertion failed: map != NULL, file map.cpp, line 162\n"
                "Abnormal program termination\r\n$");
    EXPECT_EXIT(StopWithHeap(4096 + 4224, path), testing::ExitedWithCode(3),
                "^Assertion failed: xzWalls != NULL, file map.cpp, line 168\n"
                "Abnormal program termination\r\n$");
    EXPECT_EXIT(StopWithHeap(4096 + 4225 + 4224, path), testing::ExitedWithCode(3),
                "^Assertion failed: yzWalls != NULL, file map.cpp, line 171\n"
                "Abnormal program termination\r\n$");
    EXPECT_EXIT(StopWithHeap(4096 + 4225 + 4225, path), testing::ExitedWithCode(0), "^$");
}

TEST(MapFailureDeathTest, AMissingFileIsNamed) {
    ScratchDir dir;
    const std::string path = dir / "nowhere.map";
    EXPECT_EXIT(LoadMap(path.c_str()), testing::ExitedWithCode(1),
                "^\nCouldn't open file '" + path + "'!\n$");
}

// The whole program with the built data set and its map replaced.
RunResult RunWithMap(const std::string& mapText, const std::vector<std::string>& env = {}) {
    // Works on a copy, so the replaced map never touches the built data set.
    ScratchDir dir;
    dir.CopyDataSet();
    WriteFile(dir / kMapFile, mapText);
    return RunReplay(dir.path(), "", {}, env);
}

TEST(MapFailure, AMissingWorldMapEndsStartUp) {
    ScratchDir dir;
    dir.CopyDataSet();
    // The rest of the data set stays in place, so the map is the one file that start-up can miss.
    std::filesystem::remove(dir / kMapFile);
    const RunResult r = RunReplay(dir.path(), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\nCouldn't open file 'world.map'!\n");
    EXPECT_EQ(r.out, "");
}

TEST(MapFailure, MapsTheRendererCannotDrawOrThatCannotHoldThePlayerAreRejected) {
    struct Case {
        const char* name;
        int k, j;
        uint8_t v;
        std::string message;
    };
    const std::string head = "\nMap 'world.map' is unusable: ";
    // Every rejection ends with the pointer to the list of every problem, run
    // from the directory the program was started in (here the data directory).
    const std::string hint =
        "Run 'raywalk-map check world.map' to list every problem of the map.\n";
    const std::string noWall = ", which is no wall number (1 to 16 in the low six bits)!\n" + hint;
    const std::string openBorder = ", but every outer cell must be solid!\n" + hint;
    // The wall number is the low six bits: 0x40 gives 0, 0x11 gives 17 and 0x7F gives 63, all
    // outside 1 to 16. A non-zero bad value in the border gets the wall-number message, and the
    // border message is for 0. Wall 3 is a valid number, so at (1, 1) only the rule for the start
    // cell can reject it.
    const Case cases[] = {
        {"low six bits 0", 5, 7, 0x40, head + "cell (5, 7) holds 0x40" + noWall},
        {"low six bits 0, bit 7", 30, 2, 0x80, head + "cell (30, 2) holds 0x80" + noWall},
        {"wall 17", 62, 62, 0x11, head + "cell (62, 62) holds 0x11" + noWall},
        {"wall 63 with bit 6", 9, 40, 0x7F, head + "cell (9, 40) holds 0x7F" + noWall},
        {"bad value in the border", 0, 30, 0x20, head + "cell (0, 30) holds 0x20" + noWall},
        {"open west border", 0, 10, 0, head + "cell (0, 10) holds 0x00" + openBorder},
        {"open east border", 63, 20, 0, head + "cell (63, 20) holds 0x00" + openBorder},
        {"open north border", 10, 0, 0, head + "cell (10, 0) holds 0x00" + openBorder},
        {"open south corner", 63, 63, 0, head + "cell (63, 63) holds 0x00" + openBorder},
        {"solid start", 1, 1, 3,
         head + "cell (1, 1) holds 0x03, but the start cell must be empty!\n" + hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box map is accepted as it is, so the one changed cell is the only reason for a
        // rejection.
        Cells cells = world::BoxCells();
        world::SetCell(cells, c.k, c.j, c.v);
        ScratchDir dir;
        dir.CopyDataSet();
        WriteFile(dir / kMapFile, world::MapText(cells));
        const RunResult r = RunProgram({RAYWALK_REPLAY, "-"}, dir.path(), {}, "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

// The hint names the map by the path the program read it from, as the user
// would type it where the program was started.
TEST(MapFailure, TheHintNamesTheMapThatWasRead) {
    struct Case {
        const char* data; // --data's value, from the scratch directory
        std::string path; // in the hint
    };
    // A trailing slash in --data must not be doubled. A path with a space is put in double quotes,
    // and a dollar sign inside them gets a backslash, or the shell would expand $HOME when the
    // user pastes the command. The apostrophe needs no escape there.
    const Case cases[] = {
        {"set", "set/world.map"},
        {"set/", "set/world.map"},
        {"./my set", "\"./my set/world.map\""},
        {"it's $HOME", "\"it's \\$HOME/world.map\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        ScratchDir here;
        // The set goes one level below the directory the program starts in, so the hint has to
        // carry the --data path and not just the file name.
        const std::filesystem::path data = here / c.data;
        std::filesystem::create_directories(data);
        for (const auto& entry : std::filesystem::directory_iterator(RAYWALK_DATA_DIR)) {
            std::filesystem::copy_file(entry.path(), data / entry.path().filename());
        }
        Cells cells = world::BoxCells();
        // A solid start cell is enough to have the map rejected, which is what prints the hint.
        world::SetCell(cells, 1, 1, 3);
        WriteFile(data / kMapFile, world::MapText(cells));
        const RunResult r =
            RunProgram({RAYWALK_REPLAY, "--data", c.data, "-"}, here.path(), {}, "");
        EXPECT_EQ(r.status, 1);
        // The leading line break checks that the hint starts a line of its own; the message before
        // it is tested elsewhere.
        EXPECT_NE(r.err.find("\nRun 'raywalk-map check " + c.path + "' to list"), std::string::npos)
            << r.err;
    }
}

TEST(MapFailure, EveryWallNumberWithAnyHighBitsIsAccepted) {
    Cells cells = world::BoxCells();
    // Walls 1 to 16 go to columns 2 to 32, clear of the border and of the start cell (1, 1). The
    // high bits must not count: 16 | 0xC0 is 0xD0, whose low six bits are still 16.
    for (int w = 1; w <= 16; ++w) {
        world::SetCell(cells, 2 * w, 10, static_cast<uint8_t>(w));
        world::SetCell(cells, 2 * w, 20, static_cast<uint8_t>(w | 0x40));
        world::SetCell(cells, 2 * w, 30, static_cast<uint8_t>(w | 0xC0));
    }
    const RunResult r = RunWithMap(world::MapText(cells));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// The grid blocks' stops in the whole program. Nothing is allocated after
// LoadMap, so the least heap that runs is the one the grids fill exactly;
// found by bisection, since more memory never hurts.
TEST(MapFailure, TheGridStopsThroughRaywalkHeap) {
    ScratchDir dir;
    dir.CopyDataSet();
    const auto run = [&](uint32_t heap) {
        return RunReplay(dir.path(), "", {}, {"RAYWALK_HEAP=" + std::to_string(heap)});
    };
    uint32_t low = 0, high = kFarHeapDefault; // run(low) fails, run(high) succeeds
    // The search relies on the upper end succeeding; if it did not, the result would be
    // meaningless.
    ASSERT_EQ(run(high).status, 0);
    // Each step keeps a failing heap in low and a working one in high, so when they are one apart
    // high is the smallest heap that runs.
    while (high - low > 1) {
        const uint32_t middle = low + (high - low) / 2;
        (run(middle).status == 0 ? high : low) = middle;
    }
    // One byte less than the exact fit leaves room for everything but the last block, yzWalls.
    const RunResult yz = run(high - 1);
    EXPECT_EQ(yz.status, 3);
    EXPECT_EQ(yz.err, "Assertion failed: yzWalls != NULL, file map.cpp, line 171\n"
                      "Abnormal program termination\r\n");
    EXPECT_EQ(yz.out, "");
    // Taking away the whole yzWalls block and one more byte leaves xzWalls a byte short, so its
    // assertion comes first.
    const RunResult xz = run(high - 4225 - 1);
    EXPECT_EQ(xz.status, 3);
    EXPECT_EQ(xz.err, "Assertion failed: xzWalls != NULL, file map.cpp, line 168\n"
                      "Abnormal program termination\r\n");
    EXPECT_EQ(xz.out, "");
}

// ------------------------------------------------------------ the data set's map

TEST(WorldMap, IsUsableAndEveryOpenCellCanBeReached) {
    world::LoadWorldText(ReadFile(std::string(RAYWALK_DATA_DIR) + "/" + kMapFile));
    bool used[17] = {};
    for (int i = 0; i < 4096; ++i) {
        const int v = ::map[i];
        // Must stop the test on failure, because v indexes used[17] below. It is stricter than
        // LoadMap, which also accepts wall numbers with high bits.
        ASSERT_TRUE(v == 0 || (v >= 1 && v <= 16)) << i;
        used[v] = true;
        const int k = i % 64, j = i / 64;
        if (k == 0 || k == 63 || j == 0 || j == 63) {
            // The flood fill below depends on this: with a solid border every open cell is an
            // inner one, so its neighbours at 1 and 64 cells' distance stay within 0 to 4095.
            ASSERT_NE(v, 0) << k << ", " << j;
        }
    }
    for (int w = 1; w <= 16; ++w) {
        EXPECT_TRUE(used[w]) << "wall " << w;
    }
    ASSERT_EQ(::map[1 + 64], 0);
    // A breadth-first search from the start cell (1, 1), index 65, through open cells that share a
    // side.
    std::vector<int> queue = {1 + 64};
    std::vector<bool> reached(4096, false);
    reached[1 + 64] = true;
    // Goes by index and reads the size anew each time, since the loop body appends to the vector
    // and may move its storage.
    for (size_t next = 0; next < queue.size(); ++next) {
        const int cell = queue[next];
        for (int step : {1, -1, 64, -64}) {
            const int n = cell + step;
            if (::map[n] == 0 && !reached[static_cast<size_t>(n)]) {
                // Marked when queued and not when visited, so a cell with several open neighbours
                // enters the queue once and the loop ends.
                reached[static_cast<size_t>(n)] = true;
                queue.push_back(n);
            }
        }
    }
    for (int i = 0; i < 4096; ++i) {
        EXPECT_TRUE(::map[i] != 0 || reached[static_cast<size_t>(i)])
            << "cell (" << i % 64 << ", " << i / 64 << ") cannot be reached";
    }
    // This test has no fixture to unload the map for it; a failed ASSERT above returns before this
    // call.
    world::UnloadWorld();
}

} // namespace
