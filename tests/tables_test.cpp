// tables_test.cpp: tables.dat, LoadTables, the derived step tables and SetDirection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "world_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool ParallelToY(int a) {
    return a == 480 || a == 1440;
}
bool ParallelToX(int a) {
    return a == 0 || a == 960;
}

class Tables : public ::testing::Test {
  protected:
    void SetUp() override { world::LoadRealTables(); }
    void TearDown() override { world::UnloadWorld(); }
};

TEST_F(Tables, LoadsEightBlocksAndDerivesTheStepTablesForEveryAngle) {
    EXPECT_EQ(FarLiveBlocks(), 8u);
    for (int32_t* table : {sinTable, viewCorrection, tanTable, cotTable, xDistTable, yDistTable,
                           xStepTable, yStepTable}) {
        ASSERT_NE(table, nullptr);
    }
    for (int a = 0; a < 1920; ++a) {
        ASSERT_EQ(xStepTable[a], static_cast<int32_t>(static_cast<uint32_t>(tanTable[a]) << 6));
        ASSERT_EQ(yStepTable[a], static_cast<int32_t>(static_cast<uint32_t>(cotTable[a]) << 6));
    }
}

struct DirectionCase {
    int16_t angle;
    int sinIndexX; // stepX = sign * s[index]
    int signX;
    int sinIndexY;
    int signY;
};

TEST_F(Tables, SetDirectionFoldsTheQuarterWave) {
    const DirectionCase cases[] = {
        {0, 480, 1, 0, 1},     {480, 0, 1, 480, 1}, {960, 480, -1, 0, 1}, {1440, 0, -1, 480, -1},
        {1919, 479, 1, 1, -1}, {479, 1, 1, 479, 1}, {481, 1, -1, 479, 1}, {1000, 440, -1, 40, -1},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.angle);
        SetDirection(c.angle);
        EXPECT_EQ(stepX, c.signX * sinTable[c.sinIndexX]);
        EXPECT_EQ(stepY, c.signY * sinTable[c.sinIndexY]);
    }
    // The axes give exact zero components: the negation of 0 is 0.
    for (int16_t axis : {0, 480, 960, 1440}) {
        SetDirection(axis);
        EXPECT_EQ(axis % 960 == 0 ? stepY : stepX, 0) << axis;
    }
}

TEST_F(Tables, SetDirectionIsKsTimesCosineAndSineAtEveryAngle) {
    for (int16_t a = 0; a < 1920; ++a) {
        SetDirection(a);
        const double theta = a * 2.0 * kPi / 1920.0;
        ASSERT_NEAR(stepX, 32768.0 * std::cos(theta), 0.5) << a;
        ASSERT_NEAR(stepY, 32768.0 * std::sin(theta), 0.5) << a;
    }
}

// The relations the casters, the frame caster and the probe rely on.
TEST_F(Tables, SlopesDescribeOneRayWithinRounding) {
    for (int a = 0; a < 1920; ++a) {
        if (ParallelToX(a) || ParallelToY(a)) {
            continue;
        }
        const double t = tanTable[a];
        const double c = cotTable[a];
        // Each entry is off by at most 1/2, so the product by at most |t|/2 + |c|/2 + 1/4.
        ASSERT_NEAR(t * c, 4294967296.0, std::fabs(t) / 2 + std::fabs(c) / 2 + 0.25) << a;
    }
}

TEST_F(Tables, DistanceFactorsCarryTheSignsOfTheRay) {
    for (int a = 0; a < 1920; ++a) {
        if (!ParallelToY(a)) {
            const bool towardPlusX = a < 480 || a > 1440;
            ASSERT_EQ(xDistTable[a] > 0, towardPlusX) << a;
            ASSERT_NE(xDistTable[a], 0) << a;
            // Along the ray Δx has the sign of the factor: the length is never negative.
            const int16_t dx = towardPlusX ? 64 : -64;
            ASSERT_GE(RayLength(dx, 0, xDistTable[a]), 0) << a;
        }
        if (!ParallelToX(a)) {
            const bool towardPlusY = a < 960;
            ASSERT_EQ(yDistTable[a] > 0, towardPlusY) << a;
            ASSERT_NE(yDistTable[a], 0) << a;
            const int16_t dy = towardPlusY ? 64 : -64;
            ASSERT_GE(RayLength(dy, 0, yDistTable[a]), 0) << a;
        }
    }
}

TEST_F(Tables, RayLengthIsTheEuclideanLengthInWorldUnits) {
    // A ray from (1000, 1000) to the crossing of x-line 1000 + 320 s (s the sign
    // of the cosine) and of y-line 1000 + 320 s': Euclidean length 320 / |cos|
    // and 320 / |sin|; with Kd = 2^14 the length is in world units, truncated.
    for (int a = 0; a < 1920; ++a) {
        const double theta = a * 2.0 * kPi / 1920.0;
        if (!ParallelToY(a) && std::fabs(std::cos(theta)) > 0.1) {
            const int16_t hit = static_cast<int16_t>(1000 + (std::cos(theta) > 0 ? 320 : -320));
            const double euclid = 320.0 / std::fabs(std::cos(theta));
            ASSERT_NEAR(RayLength(hit, 1000, xDistTable[a]), euclid, 1.0) << a;
        }
        if (!ParallelToX(a) && std::fabs(std::sin(theta)) > 0.1) {
            const int16_t hit = static_cast<int16_t>(1000 + (std::sin(theta) > 0 ? 320 : -320));
            const double euclid = 320.0 / std::fabs(std::sin(theta));
            ASSERT_NEAR(RayLength(hit, 1000, yDistTable[a]), euclid, 1.0) << a;
        }
    }
}

TEST_F(Tables, DistanceIndexIsWorldUnitsAndAStepIsShorterThanTheProbe) {
    // λ = 1: a wall D units straight ahead has distance index D.
    for (int16_t d : {1, 48, 49, 1000, 4000}) {
        EXPECT_EQ(CorrectedDistance(RayLength(d, 0, xDistTable[0]), viewCorrection[160]),
                  static_cast<uint32_t>(d));
    }
    // The view correction is the cosine of each column's angle off the view.
    EXPECT_EQ(viewCorrection[160], 1 << 20);
    for (int k = 1; k < 160; ++k) {
        ASSERT_EQ(viewCorrection[160 - k], viewCorrection[160 + k]) << k;
        ASSERT_LT(viewCorrection[160 + k], viewCorrection[160 + k - 1]) << k;
    }
    // A move of Ks / 4096 world units is shorter than the probe threshold of 48.
    const int32_t move = sinTable[480] >> 12;
    EXPECT_EQ(move, 8);
    EXPECT_LT(move, 48);
}

// ------------------------------------------------------------ the file itself

std::string ValueBytes(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

TEST(TablesFile, IsLittleEndianWithTheStatedLayout) {
    const std::string bytes = world::TablesText();
    ASSERT_EQ(bytes.size(), kTablesFileBytes);
    EXPECT_EQ(bytes.substr(0, 4), ValueBytes(0));                     // sinTable[0]
    EXPECT_EQ(bytes.substr(480 * 4, 4), ValueBytes(32768));           // sinTable[480] = Ks
    EXPECT_EQ(bytes.substr(1924 + 160 * 4, 4), ValueBytes(1u << 20)); // viewCorrection[160]
    EXPECT_EQ(bytes.substr(3204 + 240 * 4, 4), ValueBytes(65536));    // tanTable[240] = 1
    EXPECT_EQ(bytes.substr(18564, 4), ValueBytes(16384));             // xDistTable[0] = Kd
    // The entries that are never read are 0.
    EXPECT_EQ(bytes.substr(3204 + 480 * 4, 4), ValueBytes(0));   // tanTable[480]
    EXPECT_EQ(bytes.substr(10884 + 960 * 4, 4), ValueBytes(0));  // cotTable[960]
    EXPECT_EQ(bytes.substr(18564 + 1440 * 4, 4), ValueBytes(0)); // xDistTable[1440]
    EXPECT_EQ(bytes.substr(26244, 4), ValueBytes(0));            // yDistTable[0]
}

// Loads `bytes` as tables.dat in-process.
void LoadTablesBytes(const std::string& bytes) {
    FarHeapReset(kFarHeapDefault);
    ResetTables();
    ScratchDir dir;
    WriteFile(dir / kTablesFile, bytes);
    world::InDirectory(dir.path(), [] { ASSERT_EQ(LoadTables(), 1); });
}

std::vector<int32_t> Snapshot() {
    std::vector<int32_t> all;
    const std::pair<int32_t*, int> tables[] = {
        {sinTable, 481},    {viewCorrection, 320}, {tanTable, 1920},   {cotTable, 1920},
        {xDistTable, 1920}, {yDistTable, 1920},    {xStepTable, 1920}, {yStepTable, 1920}};
    for (const auto& [table, entries] : tables) {
        all.insert(all.end(), table, table + entries);
    }
    return all;
}

TEST(TablesFile, ALongerFileLoadsLikeItsFirst33924Bytes) {
    const std::string bytes = world::TablesText();
    LoadTablesBytes(bytes);
    const std::vector<int32_t> exact = Snapshot();
    LoadTablesBytes(bytes + std::string(1000, '\x7F'));
    EXPECT_EQ(Snapshot(), exact);
    world::UnloadWorld();
}

TEST(TablesFile, TheStepShiftWrapsAVeryLargeEntry) {
    std::string bytes = world::TablesText();
    bytes.replace(3204 + 5 * 4, 4, ValueBytes(0x7FFFFFFF));   // tanTable[5]
    bytes.replace(10884 + 7 * 4, 4, ValueBytes(0x02000000));  // cotTable[7]
    bytes.replace(10884 + 8 * 4, 4, ValueBytes(0xFC000001u)); // cotTable[8]
    LoadTablesBytes(bytes);
    EXPECT_EQ(xStepTable[5], -64);
    EXPECT_EQ(yStepTable[7], INT32_MIN);
    EXPECT_EQ(yStepTable[8], 64);
    world::UnloadWorld();
}

// ------------------------------------------------------------ failure paths

TEST(TablesFailure, MissingFileEndsTheProgramNamingIt) {
    ScratchDir dir;
    const RunResult r = RunReplay(dir.path(), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\nCouldn't open file 'tables.dat'!\n");
    EXPECT_EQ(r.out, "");
}

TEST(TablesFailure, AShortFileIsRejected) {
    for (size_t size : {size_t{0}, size_t{1924}, size_t{kTablesFileBytes - 1}}) {
        SCOPED_TRACE(size);
        ScratchDir dir;
        WriteFile(dir / kTablesFile, world::TablesText().substr(0, size));
        const RunResult r = RunReplay(dir.path(), "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "\nFile 'tables.dat' is too short: " + std::to_string(size) +
                             " bytes, 33924 needed!\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(TablesFailure, NoMemoryForATableIsReported) {
    // 0: sinTable itself, before the file is opened (there is none here);
    // 1924: tanTable, the first of the seven; 48004: viewCorrection, the last.
    for (const bool withFile : {false, true}) {
        for (uint32_t heap : {0u, 1924u, 1924u + 6u * 7680u, 1924u + 6u * 7680u + 1279u}) {
            if (!withFile && heap != 0) {
                continue;
            }
            SCOPED_TRACE(heap);
            ScratchDir dir;
            if (withFile) {
                WriteFile(dir / kTablesFile, world::TablesText());
            }
            const RunResult r =
                RunReplay(dir.path(), "", {}, {"RAYWALK_HEAP=" + std::to_string(heap)});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "\nCould not load trig tables!\n");
            EXPECT_EQ(r.out, "");
        }
    }
}

} // namespace
