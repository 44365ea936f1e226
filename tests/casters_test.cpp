// casters_test.cpp: CastXLines and CastYLines on fixtures and against a plain
// walk of the ray written here.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "world_support.h"

namespace {

using world::Cells;

// Each test loads its own world; the fixture only unloads it. Because that happens in TearDown, it
// also runs after an ASSERT has cut a test short, and no grid or table carries over to the next
// test.
class Casters : public ::testing::Test {
  protected:
    void TearDown() override { world::UnloadWorld(); }
};

// One shape for both casters, so that a fixture or a plain walk can be compared with either. The
// 16.16 crossing of a ray running along y = 100 is 100 << 16 = 6553600.
struct Hit {
    uint8_t wall;
    int32_t line;     // xLineHitX or yLineHitY
    int32_t crossing; // xLineHitY or yLineHitX, 16.16
    bool operator==(const Hit&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when an expectation fails. The wall is
// widened to int because a uint8_t would be printed as a character.
void PrintTo(const Hit& h, std::ostream* os) {
    *os << "{wall " << int{h.wall} << ", line " << h.line << ", crossing " << h.crossing << " ("
        << h.crossing / 65536.0 << ")}";
}

// A real hit cannot produce this value: 12345 is no multiple of 64 and lies beyond the last line
// at 4096. It still fits the int16_t line globals.
constexpr int32_t kSentinelLine = 12345;
// Far above 4096 << 16 = 0x10000000, the largest crossing inside the world, so it cannot be
// mistaken for a hit.
constexpr int32_t kSentinelCrossing = 0x5A5A5A5A;

void SetSentinels() {
    xLineHitX = yLineHitY = static_cast<int16_t>(kSentinelLine);
    xLineHitY = yLineHitX = kSentinelCrossing;
}

// Casts and returns the hit, or nullopt on a miss after checking that the
// miss left the hit record alone.
std::optional<Hit> CastX(int16_t x, int16_t y, int16_t angle) {
    // The sentinels are set afresh before the cast; otherwise a hit left by an earlier cast could
    // hide a write made during a miss.
    SetSentinels();
    const uint8_t wall = CastXLines(x, y, angle);
    if (wall == 0) {
        EXPECT_EQ(xLineHitX, kSentinelLine);
        EXPECT_EQ(xLineHitY, kSentinelCrossing);
        return std::nullopt;
    }
    return Hit{wall, xLineHitX, xLineHitY};
}

std::optional<Hit> CastY(int16_t x, int16_t y, int16_t angle) {
    SetSentinels();
    const uint8_t wall = CastYLines(x, y, angle);
    if (wall == 0) {
        // The roles are swapped against CastX: here the line is a y and the crossing an x. These
        // are EXPECTs because an ASSERT cannot return from a function that has a result.
        EXPECT_EQ(yLineHitY, kSentinelLine);
        EXPECT_EQ(yLineHitX, kSentinelCrossing);
        return std::nullopt;
    }
    return Hit{wall, yLineHitY, yLineHitX};
}

// ------------------------------------------------------------ fixtures

struct CastCase {
    const char* name;
    bool xLines; // CastXLines, else CastYLines
    int16_t x, y, angle;
    std::vector<std::pair<int, int>> solid; // cells (column, row) of value 9, in a box of 2
    std::optional<Hit> expected;
};

TEST_F(Casters, Fixtures) {
    const CastCase cases[] = {
        {"on an x-line toward -x: that line first",
         true,
         640,
         100,
         960,
         {{9, 1}},
         Hit{9, 640, 100 << 16}},
        {"on an x-line toward +x: the next line first",
         true,
         640,
         100,
         0,
         {{9, 1}, {11, 1}},
         Hit{9, 704, 100 << 16}},
        {"on a y-line toward -y: that line first",
         false,
         100,
         640,
         1440,
         {{1, 9}},
         Hit{9, 640, 100 << 16}},
        {"on a y-line toward +y: the next line first",
         false,
         100,
         640,
         480,
         {{1, 9}, {1, 11}},
         Hit{9, 704, 100 << 16}},
        {"toward -x the face at larger x",
         true,
         1000,
         1000,
         960,
         {{14, 15}},
         Hit{9, 960, 1000 << 16}},
        {"toward +x the face at smaller x",
         true,
         700,
         1000,
         0,
         {{14, 15}},
         Hit{9, 896, 1000 << 16}},
        {"the border ahead", true, 2048, 2048, 0, {}, Hit{2, 4032, 2048 << 16}},
        {"the border behind", true, 2048, 2048, 960, {}, Hit{2, 64, 2048 << 16}},
        {"the border below", false, 2048, 2048, 480, {}, Hit{2, 4032, 2048 << 16}},
        {"the border above", false, 2048, 2048, 1440, {}, Hit{2, 64, 2048 << 16}},
        // One unit off parallel: a step of about 305 cells per line. From 1 unit
        // before a line the first crossing is inside and the next far outside.
        {"angle 479, first crossing inside",
         true,
         2111,
         2048,
         479,
         {{33, 36}},
         Hit{9, 2112, (2048 << 16) + 20026255}},
        {"angle 479, first crossing outside", true, 2048, 2048, 479, {{33, 36}}, std::nullopt},
        {"angle 479, second crossing outside",
         true,
         2111,
         2048,
         479,
         {{34, 36}, {34, 41}},
         std::nullopt},
        {"angle 1441, first crossing inside",
         true,
         2111,
         2048,
         1441,
         {{33, 27}},
         Hit{9, 2112, (2048 << 16) - 20026255}},
        {"angle 1, first crossing inside",
         false,
         2048,
         2111,
         1,
         {{36, 33}},
         Hit{9, 2112, (2048 << 16) + 20026255}},
        {"angle 959, first crossing inside",
         false,
         2048,
         2111,
         959,
         {{27, 33}},
         Hit{9, 2112, (2048 << 16) - 20026255}},
        {"angle 1, second crossing outside", false, 2048, 2111, 1, {{36, 34}}, std::nullopt},
    };
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case, so the solid cells of one case cannot stop the ray of the next.
        // Their value 9 differs from the border's 2, which tells a cell that was hit from a border
        // reached by passing it.
        Cells cells = world::BoxCells(2);
        for (const auto& [k, j] : c.solid) {
            world::SetCell(cells, k, j, 9);
        }
        world::LoadWorld(cells);
        const auto hit = c.xLines ? CastX(c.x, c.y, c.angle) : CastY(c.x, c.y, c.angle);
        EXPECT_EQ(hit, c.expected);
    }
}

// The near-parallel fixtures have 20026255 written into their expected crossings. If the tables
// change, this test fails too and shows that the tables, not the casters, are the cause.
TEST_F(Casters, NearParallelSlopesAreWhatTheFixturesAssume) {
    world::LoadRealTables();
    // 65536 tan(89.8125 degrees), rounded: the y change over one unit of x.
    EXPECT_EQ(tanTable[479], 20026255);
    EXPECT_EQ(tanTable[1441], -20026255);
    EXPECT_EQ(cotTable[1], 20026255);
    EXPECT_EQ(cotTable[959], -20026255);
}

TEST_F(Casters, AtTheFarEdgeThereIsNoLineAheadAndNoGridIsRead) {
    world::LoadWorld(world::BoxCells());
    uint8_t* const xz = xzWalls;
    uint8_t* const yz = yzWalls;
    // From 4096 the next line ahead would be 4160, outside the world, so the casters have to
    // return before they look up a segment. The angles chosen all face larger x for CastX and
    // larger y for CastY.
    xzWalls = yzWalls = nullptr; // any read would fault
    for (int16_t angle : {0, 100, 1819}) {
        EXPECT_EQ(CastX(4096, 2048, angle), std::nullopt) << angle;
    }
    for (int16_t angle : {480, 100, 859}) {
        EXPECT_EQ(CastY(2048, 4096, angle), std::nullopt) << angle;
    }
    // The pointers must be back before TearDown unloads the world. The checks above are EXPECTs,
    // so a failed one still reaches this line.
    xzWalls = xz;
    yzWalls = yz;
}

TEST_F(Casters, ACrossingAtExactly4096IsExaminedAndOneBeyondIsNot) {
    world::LoadWorld(world::EmptyCells());
    ASSERT_EQ(tanTable[240], 65536);
    ASSERT_EQ(cotTable[240], 65536);
    // Row 64 and column 64: bytes 4160, which no cell writes.
    xzWalls[4160] = 0x33;
    yzWalls[4160] = 0x44;
    EXPECT_EQ(CastX(4032, 4032, 240), (Hit{0x33, 4096, 4096 << 16}));
    EXPECT_EQ(CastY(4032, 4032, 240), (Hit{0x44, 4096, 4096 << 16}));
    EXPECT_EQ(CastX(4032, 4032, 241), std::nullopt);
    EXPECT_EQ(CastY(4032, 4032, 239), std::nullopt);
}

TEST_F(Casters, AMissLeavesThePreviousHitInPlace) {
    world::LoadWorld(world::EmptyCells());
    // The checks of the untouched hit record are inside CastX and CastY. Starting at 1 leaves out
    // angle 0, which runs along the y-lines, so the second guard needs to name only 960.
    for (int16_t angle = 1; angle < 1920; angle += 37) {
        if (angle != 480 && angle != 1440) {
            EXPECT_EQ(CastX(1000, 3000, angle), std::nullopt) << angle;
        }
        if (angle != 960) {
            EXPECT_EQ(CastY(1000, 3000, angle), std::nullopt) << angle;
        }
    }
}

// ------------------------------------------------------------ property

// The plain walk: the lines ahead one by one, each crossing computed afresh
// from the origin in 64-bit arithmetic, the segment looked up by line and by
// the cell row (column) of the crossing; the first marked one is the hit.
std::optional<Hit> WalkX(int x, int y, int angle) {
    const bool plus = angle < 480 || angle > 1440;
    // From x = 640 this gives 704 toward +x but 640 itself toward -x: a ray starting on a line
    // counts that line only when it looks back across it.
    int line = plus ? (x / 64 + 1) * 64 : (x / 64) * 64;
    for (; line >= 0 && line <= 4096; line += plus ? 64 : -64) {
        // The product needs 64 bits: a slope of 20026255 over 4000 units is about 8 * 10^10.
        // Starting from the origin each time also keeps rounding from adding up from line to line.
        const int64_t crossing = (int64_t{y} << 16) + int64_t{tanTable[angle]} * (line - x);
        if (crossing < 0 || crossing > (int64_t{4096} << 16)) {
            // The crossing moves in one direction along the ray, so once it has left the world no
            // later line can bring it back.
            break;
        }
        const int row = static_cast<int>(crossing >> 16) / 64;
        if (const uint8_t wall = xzWalls[64 * row + line / 64]; wall != 0) {
            return Hit{wall, line, static_cast<int32_t>(crossing)};
        }
    }
    return std::nullopt;
}

std::optional<Hit> WalkY(int x, int y, int angle) {
    const bool plus = angle < 960;
    int line = plus ? (y / 64 + 1) * 64 : (y / 64) * 64;
    for (; line >= 0 && line <= 4096; line += plus ? 64 : -64) {
        const int64_t crossing = (int64_t{x} << 16) + int64_t{cotTable[angle]} * (line - y);
        if (crossing < 0 || crossing > (int64_t{4096} << 16)) {
            break;
        }
        const int column = static_cast<int>(crossing >> 16) / 64;
        // yzWalls is indexed by line first and column second, while WalkX takes the row from the
        // crossing and the column from the line.
        if (const uint8_t wall = yzWalls[64 * (line / 64) + column]; wall != 0) {
            return Hit{wall, line, static_cast<int32_t>(crossing)};
        }
    }
    return std::nullopt;
}

void CheckEveryAngleFromRandomEmptyPositions(const Cells& cells, std::mt19937& random,
                                             int positions) {
    std::uniform_int_distribution<int> coordinate(0, 4095);
    // Only positions in empty cells are counted, so the loop ends only if `cells` has at least one
    // empty cell. An ASSERT below returns from this helper alone; the caller goes on.
    for (int p = 0; p < positions;) {
        const int x = coordinate(random), y = coordinate(random);
        if (cells[static_cast<size_t>(x / 64 + 64 * (y / 64))] != 0) {
            continue;
        }
        ++p;
        for (int a = 0; a < 1920; ++a) {
            const auto angle = static_cast<int16_t>(a);
            const auto sx = static_cast<int16_t>(x), sy = static_cast<int16_t>(y);
            // At 480 and 1440 the ray runs parallel to the x-lines and has no finite slope for
            // tanTable; 0 and 960 are the same case for the y-lines.
            if (a != 480 && a != 1440) {
                ASSERT_EQ(CastX(sx, sy, angle), WalkX(x, y, a)) << x << ", " << y << " at " << a;
            }
            if (a != 0 && a != 960) {
                ASSERT_EQ(CastY(sx, sy, angle), WalkY(x, y, a)) << x << ", " << y << " at " << a;
            }
        }
    }
}

TEST_F(Casters, EachHitIsTheFirstMarkedSegmentOnTheRay) {
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        // Random solid cells of random wall numbers and high bits, a solid border.
        Cells cells = world::BoxCells(static_cast<uint8_t>(1 + trial));
        std::uniform_int_distribution<int> percent(0, 99), value(1, 16), high(0, 3);
        // From 3 percent solid in the first trial to 23 in the last, so both long and short rays
        // are compared.
        const int density = 3 + 4 * trial;
        for (int j = 1; j < 63; ++j) {
            for (int k = 1; k < 63; ++k) {
                if (percent(random) < density) {
                    world::SetCell(cells, k, j,
                                   static_cast<uint8_t>(value(random) | high(random) << 6));
                }
            }
        }
        // Guarantees an empty cell, without which the search for start positions would not end.
        world::SetCell(cells, 1, 1, 0);
        world::LoadWorld(cells);
        CheckEveryAngleFromRandomEmptyPositions(cells, random, 25);
    }
}

TEST_F(Casters, OnTheDataSetMapEachHitIsTheFirstMarkedSegment) {
    world::LoadWorldText(ReadFile(std::string(RAYWALK_DATA_DIR) + "/" + kMapFile));
    // The start positions are picked from the map as loaded, so they agree with the grids the
    // casters read.
    const Cells cells(::map, ::map + 4096);
    std::mt19937 random(7);
    CheckEveryAngleFromRandomEmptyPositions(cells, random, 40);
}

} // namespace
