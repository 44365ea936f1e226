// projection_test.cpp: the wall-height, texture-step and row-offset tables.
#include <gtest/gtest.h>

#include "render/projection.h"

namespace {

struct TellingRow {
    int d;
    int16_t height;
    int32_t step;
};

TEST(Projection, TellingRows) {
    BuildProjection();
    const TellingRow rows[] = {
        {1, 1024, 419}, // lowered to 1024, the step of a 10000-row slice
        {9, 1024, 3778},  {10, 1000, 4194},   {49, 204, 20560},   {50, 200, 20971},
        {78, 128, 32768}, {79, 126, 33288},   {80, 124, 33825}, // 125 made even
        {156, 64, 65536}, {2000, 4, 1048576}, {2047, 4, 1048576},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(wallHeight[row.d], row.height) << "d " << row.d;
        EXPECT_EQ(texStep[row.d], row.step) << "d " << row.d;
    }
    EXPECT_EQ(wallHeight[0], 0);
    EXPECT_EQ(texStep[0], 0);
    EXPECT_EQ(projectionScale, 10000);
}

TEST(Projection, PropertiesTheRendererReliesOn) {
    BuildProjection();
    for (int d = 1; d <= 2047; ++d) {
        const int32_t h = wallHeight[d];
        const int32_t unlowered = (10000 / d) & ~1;
        ASSERT_EQ(h % 2, 0) << "d " << d;
        ASSERT_GE(h, 4) << "d " << d;
        ASSERT_LE(h, 1024) << "d " << d;
        ASSERT_GE(texStep[d], 419) << "d " << d;
        // Stepping through the whole slice never passes texel 63.
        ASSERT_LE(static_cast<int64_t>(unlowered) * texStep[d], 0x400000) << "d " << d;
        ASSERT_EQ(h == 4, d >= 1667) << "d " << d;
        if (d >= 10) {
            ASSERT_EQ(h, unlowered) << "d " << d;
        }
    }
    // The first index whose slice fits the screen, and the first below 128 rows.
    EXPECT_GT(wallHeight[49], 200);
    EXPECT_LE(wallHeight[50], 200);
    EXPECT_GE(wallHeight[78], 128);
    EXPECT_LT(wallHeight[79], 128);
}

TEST(Projection, RowOffsets) {
    BuildProjection();
    for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(rowOffset[y], 320 * y) << "row " << y;
    }
    EXPECT_EQ(rowOffset[199], 63680); // beyond a signed 16-bit value
}

} // namespace
