// renderer_test.cpp: the column renderer: the shading rules, the placement of
// a strip, columns without a texture, and the fast drawer held to the plain
// one, on built tables and on every frame of a long walk through the default map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "init/init.h"
#include "init/map.h"
#include "init/tables.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "pictures/bitmaps.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "render/renderer.h"
#include "main/reset_all.h"
#include "support.h"
#include "vga/vga.h"

namespace {

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlatformInit(kFarHeapDefault);
        ResetView();
        ResetRenderer();
        ResetBitmaps();
        BuildProjection();
        InitScreen();
        for (int k = 1; k <= kWallTextures; ++k) {
            wallTextures[k] = textures_[k];
        }
    }
    void TearDown() override {
        ResetBitmaps();
        ResetScreen();
        ResetRenderer();
        ResetView();
        FarHeapReset(kFarHeapDefault);
    }

    void Fill(int wall, uint8_t texel) { std::memset(textures_[wall], texel, 4096); }
    void AllColumns(ColumnEntry entry) {
        for (auto& column : columns) {
            column = entry;
        }
    }
    // The frame by one drawer, cleared first.
    std::vector<uint8_t> Draw(bool fast) {
        ClearScreenBuffer();
        fast ? DrawStrips() : DrawStripsPlain();
        return std::vector<uint8_t>(ScreenBuffer, ScreenBuffer + kScreenBytes);
    }
    static uint8_t At(const std::vector<uint8_t>& frame, int x, int y) {
        return frame[static_cast<size_t>(320 * y + x)];
    }

    uint8_t textures_[kWallTextures + 1][4096] = {};
};

TEST(ColourRamp, GroupsTheIndicesIntoTheirRamps) {
    struct Range {
        int first, last;
    };
    const Range ramps[] = {{0, 30},    {31, 31},   {32, 63},   {64, 95},   {96, 127},  {128, 159},
                           {160, 175}, {176, 191}, {192, 223}, {224, 239}, {240, 254}, {255, 255}};
    for (const auto& ramp : ramps) {
        for (int i = ramp.first; i <= ramp.last; ++i) {
            ASSERT_EQ(colourRamp[i], ramp.first) << "index " << i;
        }
    }
}

struct ShadeCase {
    int16_t distIndex; // height 100 at 100, 126 at 79, 200 at 50, 4 at 2047
    int16_t darkness;
    uint8_t texel;
    uint8_t colour;
};

TEST_F(RendererTest, ShadingCases) {
    const ShadeCase cases[] = {
        // height 100, darkness 0: shade 27, lowering 9
        {100, 0, 50, 41},
        {100, 0, 40, 2},
        {100, 0, 64, 2},
        {100, 0, 223, 214},
        {100, 0, 255, 21},
        {100, 0, 27, 2},
        {100, 0, 28, 19},
        {100, 0, 31, 245},
        // height 100, darkness 1: shade 13, lowering 4
        {100, 1, 13, 2},
        {100, 1, 14, 10},
        {100, 1, 17, 13},
        // height 100, darkness 2: shade 6, lowering 2
        {100, 2, 20, 18},
        {100, 2, 64, 2},
        {100, 2, 200, 198},
        // height 100, darkness 3: shade 3, lowering 1; 31 is a ramp of its own
        {100, 3, 33, 32},
        {100, 3, 32, 2},
        {100, 3, 3, 2},
        {100, 3, 4, 3},
        // height 126, darkness 0: shade 1, lowering 0
        {79, 0, 0, 2},
        {79, 0, 1, 2},
        {79, 0, 2, 2},
        {79, 0, 30, 30},
        {79, 0, 31, 254},
        {79, 0, 100, 100},
        {79, 0, 254, 254},
        {79, 0, 255, 30},
        // height 200: no darkening, only the replacements and 0 and 1 drawn as 2
        {50, 0, 0, 2},
        {50, 0, 1, 2},
        {50, 0, 2, 2},
        {50, 0, 31, 254},
        {50, 0, 255, 30},
        {50, 0, 100, 100},
        {50, 0, 192, 192},
        // height 4, darkness 0: shade 123, everything drawn as 2
        {2047, 0, 254, 2},
        {2047, 0, 200, 2},
        {2047, 0, 124, 2},
        {2047, 0, 30, 2},
        // height 4, darkness 7: shade 0
        {2047, 7, 254, 254},
        {2047, 7, 0, 2},
        {2047, 7, 31, 254},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "d " << c.distIndex << " darkness " << c.darkness
                                          << " texel " << int{c.texel});
        Fill(3, c.texel);
        AllColumns({3, 17, c.distIndex});
        darkness = c.darkness;
        for (const bool fast : {false, true}) {
            const std::vector<uint8_t> frame = Draw(fast);
            EXPECT_EQ(int{At(frame, 0, 100)}, int{c.colour}) << (fast ? "fast" : "plain");
            EXPECT_EQ(int{At(frame, 319, 99)}, int{c.colour}) << (fast ? "fast" : "plain");
        }
    }
}

TEST(ShadeTexel, StaysInItsRampAndDarkensWithShade) {
    for (int t = 0; t < 256; ++t) {
        const uint8_t texel = static_cast<uint8_t>(t);
        const int replaced = t == 255 ? 30 : t == 31 ? 254 : t;
        uint8_t previous = 255;
        for (uint16_t shade = 0; shade <= 123; ++shade) {
            const uint8_t colour = ShadeTexel(texel, shade);
            SCOPED_TRACE(::testing::Message() << "texel " << t << " shade " << shade);
            ASSERT_GE(colour, 2);
            ASSERT_TRUE(colour == 2 ||
                        (colourRamp[colour] == colourRamp[replaced] && colour <= replaced));
            ASSERT_LE(colour, previous);
            if (shade == 0) {
                ASSERT_EQ(colour, replaced < 2 ? 2 : replaced);
            }
            previous = colour;
        }
    }
}

struct Placement {
    int16_t distIndex;
    int firstRow, lastRow;     // rows of the strip
    int firstTexel, lastTexel; // texels drawn at them
};

TEST_F(RendererTest, StripPlacement) {
    // Texel row r of every column is 64 + r, drawn unchanged at darkness 7.
    for (int t = 0; t < 64; ++t) {
        for (int r = 0; r < 64; ++r) {
            textures_[4][64 * t + r] = static_cast<uint8_t>(64 + r);
        }
    }
    darkness = 7;
    ceilingColour = 200;
    floorColour = 6;
    const Placement cases[] = {
        {10, 0, 199, 25, 38},                          // top -400: starts 400 steps in
        {49, 0, 199, 0, 63},                           // top -2
        {50, 0, 199, 0, 63},                           // exactly the screen
        {100, 50, 149, 0, 63}, {2047, 98, 101, 0, 48}, // four rows, 16 texels apart
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "d " << c.distIndex);
        AllColumns({4, 9, c.distIndex});
        for (const bool fast : {false, true}) {
            const std::vector<uint8_t> frame = Draw(fast);
            for (int x : {0, 160, 319}) {
                for (int y = 0; y < 200; ++y) {
                    const uint8_t pixel = At(frame, x, y);
                    if (y < c.firstRow) {
                        ASSERT_EQ(pixel, 200) << "ceiling row " << y;
                    } else if (y > c.lastRow) {
                        ASSERT_EQ(pixel, 6) << "floor row " << y;
                    } else {
                        ASSERT_GE(pixel, 64) << "strip row " << y;
                        ASSERT_LE(pixel, 127) << "strip row " << y;
                    }
                }
                EXPECT_EQ(At(frame, x, c.firstRow) - 64, c.firstTexel);
                EXPECT_EQ(At(frame, x, c.lastRow) - 64, c.lastTexel);
                EXPECT_EQ(c.firstRow, 199 - c.lastRow); // centred
            }
        }
    }
    // Rows step down the texture: the 2047 strip shows texels 0, 16, 32, 48.
    AllColumns({4, 0, 2047});
    const std::vector<uint8_t> frame = Draw(true);
    EXPECT_EQ(At(frame, 7, 99) - 64, 16);
    EXPECT_EQ(At(frame, 7, 100) - 64, 32);
}

TEST_F(RendererTest, EntryChoosesTextureAndColumn) {
    for (int t = 0; t < 64; ++t) {
        std::memset(textures_[6] + 64 * t, 64 + t, 64);
        std::memset(textures_[7] + 64 * t, 160 + (t & 15), 64);
    }
    darkness = 7;
    columns[10] = {6, 37, 50};
    columns[11] = {7, 5, 50};
    columns[12] = {6 | 0, 0, 50};
    for (const bool fast : {false, true}) {
        const std::vector<uint8_t> frame = Draw(fast);
        EXPECT_EQ(At(frame, 10, 0), 64 + 37);
        EXPECT_EQ(At(frame, 11, 150), 160 + 5);
        EXPECT_EQ(At(frame, 12, 199), 64);
    }
}

TEST_F(RendererTest, DamagedEntriesAreClampedIntoTheTables) {
    for (int i = 0; i < 4096; ++i) {
        textures_[2][i] = static_cast<uint8_t>(64 + (i * 5) % 64);
    }
    darkness = 1;
    struct Pair {
        ColumnEntry damaged, clamped;
    };
    const Pair pairs[] = {
        {{2, -5, 100}, {2, 0, 100}},     {{2, 64, 100}, {2, 63, 100}},
        {{2, 32767, 100}, {2, 63, 100}}, {{2, 7, 0}, {2, 7, 10}},
        {{2, 7, -300}, {2, 7, 10}},      {{2, 7, 2048}, {2, 7, 2047}},
        {{2, 7, 32767}, {2, 7, 2047}},
    };
    for (const auto& p : pairs) {
        for (const bool fast : {false, true}) {
            AllColumns(p.damaged);
            const std::vector<uint8_t> damaged = Draw(fast);
            AllColumns(p.clamped);
            ASSERT_EQ(damaged, Draw(fast)) << p.damaged.texColumn << " " << p.damaged.distIndex;
        }
    }
}

TEST_F(RendererTest, ColumnsWithoutATextureShowCeilingAndFloorOnly) {
    Fill(1, 100);
    wallTextures[9] = nullptr;
    ceilingColour = 212;
    floorColour = 10;
    for (const int16_t wall : {0, 9, 17, 63, -1, 32767}) {
        SCOPED_TRACE(::testing::Message() << "wall " << wall);
        AllColumns({wall, 5, 50});
        columns[100] = {1, 5, 50}; // one real strip for contrast
        for (const bool fast : {false, true}) {
            const std::vector<uint8_t> frame = Draw(fast);
            for (int x = 0; x < 320; ++x) {
                for (int y = 0; y < 200; ++y) {
                    const uint8_t expected = x == 100 ? 100 : y < 100 ? 212 : 10;
                    ASSERT_EQ(At(frame, x, y), expected) << x << ", " << y;
                }
            }
        }
    }
}

TEST_F(RendererTest, FastDrawerMatchesThePlainOne) {
    // Every texel value in every texture, 64 different ones in each column.
    for (int k = 1; k <= kWallTextures; ++k) {
        for (int i = 0; i < 4096; ++i) {
            textures_[k][i] = static_cast<uint8_t>(i * 149 + k * 31);
        }
    }
    const auto agree = [this](const char* what) {
        ASSERT_EQ(Draw(true), Draw(false)) << what << ", darkness " << darkness;
    };
    // Every distance index at every darkness (so every shade value), strips cut
    // at the top and bottom of the screen among them.
    for (darkness = 0; darkness <= 7; ++darkness) {
        for (int first = 0; first < 2038; first += kColumns) {
            for (int i = 0; i < kColumns; ++i) {
                const int d = 10 + (first + i) % 2038;
                columns[i] = {static_cast<int16_t>(1 + i % 16), static_cast<int16_t>((i * 7) % 64),
                              static_cast<int16_t>(d)};
            }
            agree("every distance index");
        }
    }
    // Random tables, damaged entries and walls without texture among them.
    std::mt19937 random(20240601);
    for (int frame = 0; frame < 200; ++frame) {
        darkness = static_cast<int16_t>(random() % 8);
        for (auto& column : columns) {
            column.wall = static_cast<int16_t>(random() % 20);
            column.texColumn = static_cast<int16_t>(static_cast<int>(random() % 90) - 10);
            column.distIndex = static_cast<int16_t>(static_cast<int>(random() % 3000) - 100);
        }
        agree("random table");
    }
}

// The fast drawer draws adjacent strips of one height together: runs of every
// length from 1 to 21 at every distance index and darkness, their columns at
// distance indices of the same height, showing one texture column for several
// screen columns or a new one each, broken by columns without a texture.
TEST_F(RendererTest, FastDrawerMatchesThePlainOneOnRunsOfOneHeight) {
    for (int k = 1; k <= kWallTextures; ++k) {
        for (int i = 0; i < 4096; ++i) {
            textures_[k][i] = static_cast<uint8_t>(i * 149 + k * 31);
        }
    }
    // The last distance index of each height, from the first one.
    std::vector<int16_t> sameHeight(2048, 0);
    for (int d = 2047; d >= 10; --d) {
        sameHeight[d] = d < 2047 && wallHeight[d + 1] == wallHeight[d] ? sameHeight[d + 1]
                                                                       : static_cast<int16_t>(d);
    }
    int runs = 0;
    for (darkness = 0; darkness <= 7; ++darkness) {
        int d = 10;
        while (d <= 2047) {
            int i = 0;
            while (i < kColumns && d <= 2047) {
                const int length = 1 + runs % 21;
                const int span = 1 + runs % 6; // screen columns per texture column
                for (int k = 0; k < length && i < kColumns; ++k, ++i) {
                    const bool gap = (i + runs) % 29 == 0;
                    columns[i] = {
                        static_cast<int16_t>(gap ? 0 : 1 + (runs + k / 9) % 16),
                        static_cast<int16_t>((runs * 5 + k / span) % 64),
                        static_cast<int16_t>(k % 2 == 0 ? d : sameHeight[d]),
                    };
                }
                ++runs;
                d = sameHeight[d] + 1;
            }
            for (; i < kColumns; ++i) {
                columns[i] = {0, 0, 10};
            }
            ASSERT_EQ(Draw(true), Draw(false)) << "darkness " << darkness << ", up to index " << d;
        }
    }
}

TEST_F(RendererTest, DrawColumnsClearsDrawsAndShows) {
    Fill(1, 150);
    AllColumns({1, 0, 100});
    ceilingColour = 204;
    floorColour = 4;
    std::memset(ScreenBuffer, 77, kScreenBytes);
    static int presented;
    presented = 0;
    frameShownHook = [](uint64_t) { ++presented; };
    DrawColumns();
    frameShownHook = nullptr;
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(std::memcmp(vgaFrame, ScreenBuffer, kScreenBytes), 0);
    EXPECT_EQ(vgaFrame[320 * 10 + 5], 204);
    EXPECT_EQ(vgaFrame[320 * 190 + 5], 4);
    EXPECT_EQ(vgaFrame[320 * 100 + 5], ShadeTexel(150, 27));
}

// ------------------------------------------------------------ the long walk

// The whole program on the default data set: every frame it shows, drawn by
// the fast drawer, drawn again from the same column table by the plain loop.
// Keys are held for random stretches from a fixed seed: mostly walking and
// turning, with the darkness stepped through all its depths.
struct WalkCheck {
    std::mt19937 random{20240617u};
    uint8_t held = 0; // make code of the key held, 0 for none
    uint32_t holdLeft = 0;
    uint32_t frames = 0;
    uint32_t differing = 0;
    uint32_t firstDiffering = 0;
    std::set<int16_t> darknessSeen;
};
WalkCheck walk;
constexpr uint32_t kWalkPasses = 10000;

void CheckFrameAndType(uint64_t) {
    static uint8_t fast[kScreenBytes];
    std::memcpy(fast, VideoMemory, kScreenBytes);
    ClearScreenBuffer();
    DrawStripsPlain();
    if (std::memcmp(fast, ScreenBuffer, kScreenBytes) != 0) {
        if (walk.differing++ == 0) {
            walk.firstDiffering = walk.frames;
        }
    }
    walk.darknessSeen.insert(darkness);
    ++walk.frames;
    if (walk.frames > kWalkPasses) {
        Kbd_Deliver(0x81);
        return;
    }
    if (walk.holdLeft == 0) {
        if (walk.held != 0) {
            Kbd_Deliver(static_cast<uint8_t>(walk.held | 0x80));
        }
        static const uint8_t keys[] = {0x48, 0x48, 0x48, 0x48, 0x50, 0x4B,
                                       0x4B, 0x4D, 0x4D, 0x4E, 0x4A, 0x00};
        walk.held = keys[walk.random() % std::size(keys)];
        walk.holdLeft = 1 + walk.random() % (walk.held == 0x48 ? 120 : 25);
        if (walk.held != 0) {
            Kbd_Deliver(walk.held);
        }
    }
    --walk.holdLeft;
}

TEST(RendererWalk, FastDrawerMatchesThePlainOneOnEveryFrameOfALongWalk) {
    ScratchDir data;
    data.CopyDataSet();
    const auto home = std::filesystem::current_path();
    ASSERT_EQ(chdir(data.path().c_str()), 0);
    PlatformInit(kFarHeapDefault);
    ResetAll();
    walk = WalkCheck{};
    frameShownHook = CheckFrameAndType;
    testing::internal::CaptureStdout();
    const int status = RunProgram();
    testing::internal::GetCapturedStdout();
    frameShownHook = nullptr;
    ResetAll();
    FarHeapReset(kFarHeapDefault);
    ASSERT_EQ(chdir(home.c_str()), 0);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(walk.frames, kWalkPasses + 1);
    EXPECT_EQ(walk.differing, 0u) << "frames that differ, the first: frame " << walk.firstDiffering;
    EXPECT_EQ(walk.darknessSeen.size(), 8u) << "depths of darkness walked through";
}

} // namespace
