// movement_test.cpp: the wall probe and the forward and backward steps.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "raycast/movement.h"
#include "view/view.h"
#include "world_support.h"

namespace {

using world::Cells;

class Movement : public ::testing::Test {
  protected:
    void TearDown() override {
        world::UnloadWorld();
        ResetView();
    }
    static void Place(int16_t x, int16_t y, int16_t angle) {
        playerX = x;
        playerY = y;
        playerAngle = angle;
        SetDirection(angle);
    }
};

Cells WithSolid(Cells cells, const std::vector<std::pair<int, int>>& solid) {
    for (const auto& [k, j] : solid) {
        world::SetCell(cells, k, j, 4);
    }
    return cells;
}

// ------------------------------------------------------------ the probe

struct ProbeCase {
    const char* name;
    Cells cells;
    int16_t x, y, angle;
    WallLines expected;
};

TEST_F(Movement, ProbeOutcomes) {
    const Cells box = world::BoxCells();
    const ProbeCase cases[] = {
        // Cell (20, 10) has its x-line face at x = 1280, its y-line face at y = 640.
        {"x-line wall 48 ahead blocks", WithSolid(box, {{20, 10}}), 1232, 672, 0, kXLineWall},
        {"x-line wall 49 ahead does not", WithSolid(box, {{20, 10}}), 1231, 672, 0, kNoWall},
        {"y-line wall 48 ahead blocks", WithSolid(box, {{10, 20}}), 672, 1232, 480, kYLineWall},
        {"y-line wall 49 ahead does not", WithSolid(box, {{10, 20}}), 672, 1231, 480, kNoWall},
        {"toward -x from on a marked x-line: length 0", WithSolid(box, {{20, 10}}), 1344, 672, 960,
         kXLineWall},
        {"toward -y from on a marked y-line: length 0", WithSolid(box, {{10, 20}}), 672, 1344, 1440,
         kYLineWall},
        {"at 480 the x-line wall beside is not probed", WithSolid(box, {{20, 10}}), 1250, 672, 480,
         kNoWall},
        {"at 0 the y-line wall beside is not probed", WithSolid(box, {{10, 11}}), 672, 700, 0,
         kNoWall},
        {"the nearer of the two: y-line", WithSolid(box, {{21, 11}, {20, 12}}), 1250, 740, 200,
         kYLineWall},
        {"the nearer of the two: x-line", WithSolid(box, {{20, 11}, {21, 12}}), 1250, 740, 200,
         kXLineWall},
        // Through the corner (640, 640) at 45 degrees: both lines at length 45.
        {"corner tie reports the x-line", WithSolid(box, {{10, 10}}), 608, 608, 240, kXLineWall},
        {"no marked line in any direction", world::EmptyCells(), 2048, 2048, 100, kNoWall},
        {"no marked line along the axis", world::EmptyCells(), 2048, 2048, 960, kNoWall},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        world::LoadWorld(c.cells);
        EXPECT_EQ(ProbeWall(c.x, c.y, c.angle), c.expected);
    }
}

TEST_F(Movement, TheCornerTieIsATieOfEqualLengths) {
    world::LoadWorld(WithSolid(world::BoxCells(), {{10, 10}}));
    ASSERT_NE(CastXLines(608, 608, 240), 0);
    ASSERT_NE(CastYLines(608, 608, 240), 0);
    EXPECT_EQ(RayLength(xLineHitX, 608, xDistTable[240]),
              RayLength(yLineHitY, 608, yDistTable[240]));
}

// A wall 4106 units away along the ray: its distance must not wrap modulo 4096
// to 10 and stop the player from afar.
TEST_F(Movement, AFarWallDoesNotBlock) {
    world::LoadWorld(WithSolid(world::BoxCells(), {{52, 40}}));
    ASSERT_NE(CastXLines(70, 70, 200), 0);
    ASSERT_EQ(xLineHitX, 3328);
    ASSERT_EQ(xLineHitY >> 22, 40);
    const int32_t length = RayLength(xLineHitX, 70, xDistTable[200]);
    ASSERT_GE(length, 4096);
    ASSERT_LE(length, 4096 + 48);
    const uint32_t wrapped =
        (static_cast<uint32_t>(length) * static_cast<uint32_t>(viewCorrection[160]) + 0x80000u) >>
        20;
    ASSERT_LE(wrapped, kProbeThreshold); // what 32 bits would make of it
    EXPECT_EQ(CorrectedDistance(length, viewCorrection[160]), static_cast<uint32_t>(length));
    EXPECT_EQ(ProbeWall(70, 70, 200), kNoWall);
    Place(70, 70, 200);
    StepForward();
    EXPECT_EQ(std::make_pair(playerX, playerY), std::make_pair(int16_t{76}, int16_t{74}));
}

// ------------------------------------------------------------ the steps

struct StepCase {
    const char* name;
    Cells cells;
    int16_t x, y, angle;
    bool forward;
    int16_t endX, endY;
};

TEST_F(Movement, StepOutcomes) {
    const Cells box = world::BoxCells();
    // A wall of x-line faces at x = 1280 (column 20), one of y-line faces at y = 1280 (row 20).
    Cells xWall = box, yWall = box;
    for (int i = 2; i < 60; ++i) {
        world::SetCell(xWall, 20, i, 4);
        world::SetCell(yWall, i, 20, 4);
    }
    const StepCase cases[] = {
        // At 64 (12 degrees) a step is (7, 1); backward at 1024 it is -(-8, -2).
        {"free: full step", box, 2048, 2048, 64, true, 2055, 2049},
        {"free: full step backward", box, 2048, 2048, 1024, false, 2056, 2050},
        {"x-line wall, y free: slide along y", xWall, 1240, 672, 64, true, 1240, 673},
        {"x-line wall, y free: slide backward", xWall, 1240, 672, 1024, false, 1240, 674},
        {"x-line wall, then y-line wall: corner, no move", WithSolid(xWall, {{19, 11}}), 1240, 672,
         64, true, 1240, 672},
        {"y-line wall, x free: slide along x", yWall, 672, 1240, 416, true, 673, 1240},
        {"y-line wall, then x-line wall: corner, no move", WithSolid(yWall, {{11, 19}}), 672, 1240,
         416, true, 672, 1240},
        {"wall straight ahead at 0: sy is 0, no move", xWall, 1240, 672, 0, true, 1240, 672},
        {"wall straight ahead at 480: sx is 0, no move", yWall, 672, 1240, 480, true, 672, 1240},
        {"wall straight behind: backward blocked", xWall, 1240, 672, 960, false, 1240, 672},
        {"wall behind, forward free", xWall, 1240, 672, 960, true, 1232, 672},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        world::LoadWorld(c.cells);
        Place(c.x, c.y, c.angle);
        c.forward ? StepForward() : StepBackward();
        EXPECT_EQ(std::make_tuple(playerX, playerY, playerAngle),
                  std::make_tuple(c.endX, c.endY, c.angle));
    }
}

TEST_F(Movement, SlidesAlongAWallMetAtAShallowAngle) {
    Cells cells = world::BoxCells();
    for (int j = 1; j < 63; ++j) {
        world::SetCell(cells, 20, j, 4); // x-line faces at x = 1280
    }
    world::LoadWorld(cells);
    Place(1200, 200, 64);
    int slides = 0;
    for (int i = 0; i < 300; ++i) {
        const int16_t x = playerX, y = playerY;
        StepForward();
        ASSERT_EQ(playerY, y + 1) << i; // the y component always goes through
        ASSERT_TRUE(playerX == x + 7 || playerX == x) << i;
        ASSERT_LT(playerX, 1280 - 40) << i;
        if (playerX == x) {
            ++slides;
        } else {
            ASSERT_EQ(slides, 0) << "a full step after a slide, at " << i;
        }
    }
    EXPECT_EQ(playerX, 1235);
    EXPECT_EQ(slides, 295);
}

TEST_F(Movement, ABackwardStepUndoesAForwardStep) {
    world::LoadWorld(world::BoxCells());
    for (int16_t angle = 0; angle < 1920; angle += 32) {
        Place(2000, 1000, angle);
        StepForward();
        ASSERT_NE(std::make_pair(playerX, playerY), std::make_pair(int16_t{2000}, int16_t{1000}))
            << angle;
        StepBackward();
        ASSERT_EQ(std::make_pair(playerX, playerY), std::make_pair(int16_t{2000}, int16_t{1000}))
            << angle;
    }
}

TEST_F(Movement, TheStepsNeverChangeTheAngleOrTheDirection) {
    world::LoadWorld(WithSolid(world::BoxCells(), {{10, 10}}));
    for (int16_t angle : {0, 240, 700, 1919}) {
        Place(608, 608, angle);
        const int32_t sx = stepX, sy = stepY;
        StepForward();
        StepBackward();
        EXPECT_EQ(playerAngle, angle);
        EXPECT_EQ(std::make_pair(stepX, stepY), std::make_pair(sx, sy));
    }
}

// From anywhere empty, in any direction of the turns, forward or backward: a
// step never ends inside a solid cell or outside the map.
TEST_F(Movement, AStepNeverEndsInsideAWall) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> percent(0, 99), coordinate(0, 4095), turn(0, 59);
    for (int trial = 0; trial < 20; ++trial) {
        Cells cells = world::BoxCells();
        for (int j = 1; j < 63; ++j) {
            for (int k = 1; k < 63; ++k) {
                if (percent(random) < 30) {
                    world::SetCell(cells, k, j, 5);
                }
            }
        }
        world::LoadWorld(cells);
        const auto solid = [&](int x, int y) {
            return cells[static_cast<size_t>(x / 64 + 64 * (y / 64))] != 0;
        };
        for (int i = 0; i < 5000; ++i) {
            int x, y;
            do {
                x = coordinate(random);
                y = coordinate(random);
            } while (solid(x, y));
            Place(static_cast<int16_t>(x), static_cast<int16_t>(y),
                  static_cast<int16_t>(32 * turn(random)));
            (i % 2 == 0) ? StepForward() : StepBackward();
            ASSERT_TRUE(playerX >= 0 && playerX < 4096 && playerY >= 0 && playerY < 4096);
            ASSERT_FALSE(solid(playerX, playerY))
                << "from " << x << ", " << y << " at " << playerAngle << " to " << playerX << ", "
                << playerY;
        }
    }
}

// The step's components are the direction vector rounded down, so a step that
// the probe's ray lets pass close by a wall's corner can end on the wall's face,
// inside the solid cell; from there the next probe starts beyond the face and
// the player would walk through the wall. Such a step is not taken; a step that
// passes the corner as closely and ends outside the cell is.
struct GrazeCase {
    const char* name;
    int16_t x, y, angle;
    bool forward;
    int16_t endX, endY;
};

TEST_F(Movement, StepsThatGrazeAWallsCorner) {
    // One solid cell, (20, 20): x from 1280 to 1343, y from 1280 to 1343.
    world::LoadWorld(WithSolid(world::BoxCells(), {{20, 20}}));
    const GrazeCase cases[] = {
        // The probe lets these pass; they would end inside the cell.
        {"backward past the upper right corner, onto the right face", 1345, 1280, 32, false, 1345,
         1280},
        {"backward past the lower right corner", 1344, 1344, 128, false, 1344, 1344},
        {"forward past the lower right corner", 1344, 1344, 1056, true, 1344, 1344},
        {"backward past the upper left corner, onto the left face", 1275, 1286, 672, false, 1275,
         1286},
        {"backward past the upper left corner, onto the top face", 1280, 1277, 1472, false, 1280,
         1277},
        {"backward onto the top face near its left end", 1286, 1276, 1760, false, 1286, 1276},
        // As close by, ending outside: taken.
        {"forward to the cell's upper left diagonal", 1271, 1279, 0, true, 1279, 1279},
        {"forward to the cell's lower right diagonal", 1337, 1344, 32, true, 1344, 1344},
        {"forward to beside the upper right corner", 1337, 1277, 96, true, 1344, 1279},
        {"backward along the right face", 1344, 1292, 64, false, 1344, 1291},
    };
    for (const GrazeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.x, c.y, c.angle);
        c.forward ? StepForward() : StepBackward();
        EXPECT_EQ(std::make_pair(playerX, playerY), std::make_pair(c.endX, c.endY));
    }
}

} // namespace
