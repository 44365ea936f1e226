// frame_test.cpp: the frame caster: the column table against the geometry of
// the rays, the angle wrap, the texture-column mirroring on the four kinds of
// face, the x-line/y-line choice and its tie, and the clamped distance index.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "raycast/frame.h"
#include "view/view.h"
#include "world_support.h"

namespace {

using world::Cells;

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetView();
        ResetRenderer();
    }
    void TearDown() override {
        world::UnloadWorld();
        ResetRenderer();
        ResetView();
    }
    void Cast(int16_t x, int16_t y, int16_t angle) {
        playerX = x;
        playerY = y;
        playerAngle = angle;
        CastColumns();
    }
};

// ------------------------------------------------------------ the geometry
// A ray walked cell by cell in floating point: the first solid cell it enters.
struct Sight {
    bool hit = false;
    bool ambiguous = false; // too close to a corner or a texel edge to tell
    int wall = 0;
    int texColumn = 0;
    double distance = 0; // along the view direction, in world units
};

Sight Look(const Cells& cells, double px, double py, int rayAngle, int viewAngle) {
    const double theta = rayAngle * 2 * std::numbers::pi / 1920;
    const double dx = std::cos(theta), dy = std::sin(theta);
    int cx = static_cast<int>(px) >> 6, cy = static_cast<int>(py) >> 6;
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const double huge = 1e30;
    double nextX = std::fabs(dx) < 1e-12 ? huge : ((cx + (dx > 0)) * 64 - px) / dx;
    double nextY = std::fabs(dy) < 1e-12 ? huge : ((cy + (dy > 0)) * 64 - py) / dy;
    const double deltaX = std::fabs(dx) < 1e-12 ? huge : 64 / std::fabs(dx);
    const double deltaY = std::fabs(dy) < 1e-12 ? huge : 64 / std::fabs(dy);
    Sight sight;
    while (true) {
        const bool xLine = nextX < nextY;
        const double t = xLine ? nextX : nextY;
        if (xLine) {
            cx += sx;
            nextX += deltaX;
        } else {
            cy += sy;
            nextY += deltaY;
        }
        if (cx < 0 || cx > 63 || cy < 0 || cy > 63) {
            return sight;
        }
        const uint8_t cell = cells[static_cast<size_t>(cx + 64 * cy)];
        if (cell == 0) {
            continue;
        }
        // The first marked line of the other kind is at least the next one,
        // the solid cell's far side; the casters' lengths are whole units.
        const double other = xLine ? nextY : nextX;
        // The 16.16 crossings drift by up to 2^-11 units per line walked.
        const double drift = 0.002 + (t / 64 + 1) / 2048;
        const double along = xLine ? py + t * dy : px + t * dx;
        const double edge = along - std::floor(along);
        sight.ambiguous = other - t < 1.5 || edge < drift || edge > 1 - drift;
        int column = static_cast<int>(std::floor(along)) & 63;
        if (xLine ? dx < 0 : dy > 0) {
            column = 63 - column;
        }
        sight.hit = true;
        sight.wall = cell & 63;
        sight.texColumn = column;
        sight.distance = t * std::cos((rayAngle - viewAngle) * 2 * std::numbers::pi / 1920);
        return sight;
    }
}

// Rooms, pillars and cells with the upper bits set, inside a solid border.
Cells TestWorld() {
    Cells cells = world::BoxCells(1);
    for (int k = 10; k <= 12; ++k) {
        for (int j = 10; j <= 12; ++j) {
            world::SetCell(cells, k, j, 2);
        }
    }
    for (int j = 2; j <= 40; ++j) {
        world::SetCell(cells, 30, j, j % 2 == 0 ? 5 : 0x45);
    }
    world::SetCell(cells, 20, 5, 3);
    world::SetCell(cells, 5, 20, 0x84);
    world::SetCell(cells, 45, 50, 16);
    world::SetCell(cells, 50, 20, 11);
    for (int k = 35; k <= 60; ++k) {
        world::SetCell(cells, k, 45, static_cast<uint8_t>(6 + k % 10));
    }
    return cells;
}

TEST_F(FrameTest, ColumnsFollowTheGeometryOfTheirRays) {
    const Cells cells = TestWorld();
    world::LoadWorld(cells);
    struct View {
        int16_t x, y, angle;
    };
    const View views[] = {
        {96, 96, 0},        {96, 96, 1919},     {96, 96, 240},      {700, 900, 480},
        {700, 900, 960},    {700, 900, 1440},   {1500, 1300, 100},  {1500, 1300, 777},
        {1500, 1300, 1234}, {3000, 3500, 1700}, {2500, 1000, 1000}, {1037, 501, 1888},
    };
    for (const auto& view : views) {
        ASSERT_EQ(cells[static_cast<size_t>((view.x >> 6) + 64 * (view.y >> 6))], 0);
        Cast(view.x, view.y, view.angle);
        int compared = 0;
        for (int i = 0; i < kColumns; ++i) {
            SCOPED_TRACE(::testing::Message() << "view (" << view.x << ", " << view.y << ") at "
                                              << view.angle << ", column " << i);
            const int rayAngle = (view.angle - 160 + i + 1920) % 1920;
            const Sight sight = Look(cells, view.x, view.y, rayAngle, view.angle);
            ASSERT_TRUE(sight.hit);
            if (sight.ambiguous) {
                continue;
            }
            ++compared;
            EXPECT_EQ(columns[i].wall, sight.wall);
            EXPECT_EQ(columns[i].texColumn, sight.texColumn);
            const double expected = std::clamp(std::round(sight.distance), 10.0, 2047.0);
            EXPECT_NEAR(columns[i].distIndex, expected, 2.0);
        }
        EXPECT_GT(compared, 250);
    }
}

TEST_F(FrameTest, ColumnsWrapAroundTheFullTurn) {
    world::LoadWorld(TestWorld());
    // Turning one angle unit shifts the rays by one column: column i + 1 at
    // angle a looks where column i looks at a + 1, across the wrap at 1920.
    for (const int16_t angle : {1919, 159, 160, 1759, 1760, 479, 1439}) {
        SCOPED_TRACE(::testing::Message() << "angle " << angle);
        Cast(1500, 1300, angle);
        ColumnEntry before[kColumns];
        std::memcpy(before, columns, sizeof before);
        Cast(1500, 1300, static_cast<int16_t>((angle + 1) % 1920));
        for (int i = 0; i + 1 < kColumns; ++i) {
            ASSERT_EQ(before[i + 1].wall, columns[i].wall) << "column " << i;
            ASSERT_EQ(before[i + 1].texColumn, columns[i].texColumn) << "column " << i;
        }
    }
}

TEST_F(FrameTest, TextureColumnGrowsLeftToRightOnEveryFace) {
    // Player in cell (16, 16) at x & 63 = 10, y & 63 = 26, a pillar three
    // cells away on each side.
    Cells cells = world::BoxCells(1);
    world::SetCell(cells, 19, 16, 0x41); // east: the upper bits do not count
    world::SetCell(cells, 13, 16, 3);    // west
    world::SetCell(cells, 16, 19, 0x84); // +y
    world::SetCell(cells, 16, 13, 7);    // -y
    world::LoadWorld(cells);
    struct Face {
        const char* what;
        int16_t angle;
        int16_t wall, texColumn, distIndex;
    };
    const Face faces[] = {
        {"x-line seen toward +x", 0, 1, 26, 1216 - 1034},
        {"x-line seen toward -x", 960, 3, 63 - 26, 1034 - 896},
        {"y-line seen toward +y", 480, 4, 63 - 10, 1216 - 1050},
        {"y-line seen toward -y", 1440, 7, 10, 1050 - 896},
    };
    for (const auto& face : faces) {
        SCOPED_TRACE(face.what);
        Cast(1034, 1050, face.angle);
        EXPECT_EQ(columns[160].wall, face.wall);
        EXPECT_EQ(columns[160].texColumn, face.texColumn);
        EXPECT_EQ(columns[160].distIndex, face.distIndex);
        for (int i = 150; i < 170; ++i) {
            ASSERT_EQ(columns[i].wall, face.wall) << "column " << i;
            ASSERT_LE(columns[i].texColumn, columns[i + 1].texColumn) << "column " << i;
        }
        EXPECT_GE(columns[170].texColumn, columns[150].texColumn + 8);
    }
}

TEST_F(FrameTest, TieThroughAGridCornerKeepsTheXLine) {
    Cells cells = world::BoxCells(1);
    world::SetCell(cells, 2, 2, 9);
    world::LoadWorld(cells);
    // At 45 degrees from (96, 96) the ray meets x = 128 and y = 128 together.
    ASSERT_EQ(tanTable[240], 65536);
    ASSERT_EQ(xDistTable[240], yDistTable[240]);
    Cast(96, 96, 240);
    EXPECT_EQ(columns[160].wall, 9);
    EXPECT_EQ(columns[160].texColumn, 0); // the y-line hit would give 63
    EXPECT_EQ(columns[160].distIndex, 45);
}

TEST_F(FrameTest, HitAtLengthZeroIsAtTheNearestIndex) {
    Cells cells = world::BoxCells(1);
    world::SetCell(cells, 9, 12, 5); // its side at larger x is the line x = 640
    world::SetCell(cells, 12, 9, 6); // its side at larger y is the line y = 640
    world::LoadWorld(cells);
    Cast(640, 800, 960); // on the x-line, looking toward -x
    for (int i = 159; i <= 161; ++i) {
        EXPECT_EQ(columns[i].wall, 5);
        EXPECT_EQ(columns[i].distIndex, 10);
    }
    EXPECT_EQ(columns[160].texColumn, 800 & 63);
    Cast(800, 640, 1440); // on the y-line, looking toward -y
    for (int i = 159; i <= 161; ++i) {
        EXPECT_EQ(columns[i].wall, 6);
        EXPECT_EQ(columns[i].distIndex, 10);
    }
    EXPECT_EQ(columns[160].texColumn, 800 & 63);
}

TEST_F(FrameTest, FarWallsStayFarAway) {
    world::LoadWorld(world::BoxCells(1));
    // Along the diagonal of the empty map the far corner is 5566 units away:
    // the product with the view correction passes 2^32, and a 32-bit sum
    // would wrap to index 1470.
    Cast(96, 96, 240);
    EXPECT_EQ(columns[160].distIndex, 2047);
    for (const auto& column : columns) {
        ASSERT_GE(column.distIndex, 10);
        ASSERT_LE(column.distIndex, 2047);
    }
    Cast(96, 96, 0);
    EXPECT_EQ(columns[160].distIndex, 2047); // 3936 units
    Cast(3000, 96, 0);
    EXPECT_EQ(columns[160].distIndex, 4032 - 3000);
}

TEST_F(FrameTest, RaysThatLeaveTheMapShowNoWall) {
    Cells cells = world::BoxCells(1);
    world::SetCell(cells, 5, 63, 0); // a hole in the border at +y
    world::LoadWorld(cells);
    for (auto& column : columns) {
        column = {3, 3, 300}; // the last frame's entries must not stay
    }
    Cast(5 * 64 + 32, 3000, 480);
    EXPECT_EQ(columns[160].wall, 0);
    EXPECT_EQ(columns[0].wall, 1);
    EXPECT_EQ(columns[319].wall, 1);
    std::memset(xzWalls, 0, 4225);
    std::memset(yzWalls, 0, 4225);
    Cast(1000, 1000, 333);
    for (const auto& column : columns) {
        ASSERT_EQ(column.wall, 0);
    }
}

} // namespace
