// mapwork_test.cpp: the open cells no walk from the start reaches, as regions
// (world/mapwork.h), which raywalk-map check warns of and the page's workshop
// shades; the engine's frame of a view drawn from the set kept over edits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "world/mapwork.h"
#include "world_support.h"

namespace {

struct RegionCase {
    const char* name;
    void (*shape)(world::Cells&);
    std::vector<UnreachableRegion> regions; // first cell (column + 64 * row), size
};

TEST(MapWork, FindsTheRegionsNoWalkReaches) {
    const RegionCase cases[] = {
        {"an open room reaches everything", [](world::Cells&) {}, {}},
        {"a solid start reaches nothing and leaves nothing unreached",
         [](world::Cells& c) { world::SetCell(c, 1, 1, 3); },
         {}},
        {"two closed rooms, in the order of their first cells",
         [](world::Cells& c) {
             for (int i = 10; i <= 14; ++i) { // a room of 3 x 3 inside (11..13, 11..13)
                 world::SetCell(c, i, 10, 2), world::SetCell(c, i, 14, 2);
                 world::SetCell(c, 10, i, 2), world::SetCell(c, 14, i, 2);
             }
             for (int i = 40; i <= 42; ++i) { // a room of one cell at (41, 5)
                 world::SetCell(c, i, 4, 2), world::SetCell(c, i, 6, 2);
             }
             world::SetCell(c, 40, 5, 2), world::SetCell(c, 42, 5, 2);
         },
         {{41 + 64 * 5, 1}, {11 + 64 * 11, 9}}},
        {"a corner is no way through",
         [](world::Cells& c) {
             for (int i = 1; i <= 62; ++i) {
                 world::SetCell(c, i, 63 - i, 2); // a diagonal wall, open only at corners
             }
         },
         {{62 + 64 * 2, 1891}}},
    };
    for (const RegionCase& c : cases) {
        world::Cells cells = world::BoxCells();
        c.shape(cells);
        std::vector<int> regionOfCell;
        const std::vector<UnreachableRegion> found =
            FindUnreachableRegions(cells.data(), &regionOfCell);
        ASSERT_EQ(found.size(), c.regions.size()) << c.name;
        int marked = 0;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].first, c.regions[k].first) << c.name;
            EXPECT_EQ(found[k].size, c.regions[k].size) << c.name;
            EXPECT_EQ(regionOfCell[static_cast<size_t>(found[k].first)], static_cast<int>(k))
                << c.name;
            marked += found[k].size;
        }
        int unreached = 0;
        for (const int r : regionOfCell) {
            unreached += r >= 0 ? 1 : 0;
        }
        EXPECT_EQ(unreached, marked) << c.name;
        EXPECT_EQ(regionOfCell[1 + 64], -1) << c.name;
    }
}

// A view drawn after an edit, from the data set kept since the last draw, is
// the view drawn with the set loaded afresh: edits of cells in sight and out of
// it, turns, darkness, and the far heap reset by another user between draws.
TEST(MapWork, AViewFromTheKeptSetIsTheViewDrawnAfresh) {
    struct Step {
        const char* what;
        void (*edit)(world::Cells&);
        int16_t x, y, angle;
        int presses;
        bool heapReset; // something else resets the far heap first
    };
    const Step steps[] = {
        {"the first view", [](world::Cells&) {}, 96, 96, 0, 0, false},
        {"a wall painted in sight", [](world::Cells& c) { world::SetCell(c, 4, 1, 7); }, 96, 96, 0,
         0, false},
        {"the wall taken away", [](world::Cells& c) { world::SetCell(c, 4, 1, 0); }, 96, 96, 0, 0,
         false},
        {"a texture changed far off, turned and darker",
         [](world::Cells& c) { world::SetCell(c, 40, 40, 12); }, 300, 200, 480, 3, false},
        {"every press of +", [](world::Cells& c) { world::SetCell(c, 2, 3, 16); }, 96, 96, 64, 7,
         false},
        {"after the far heap was reset", [](world::Cells& c) { world::SetCell(c, 5, 2, 3); }, 96,
         96, 0, 1, true},
        {"and drawn from the set loaded then", [](world::Cells& c) { world::SetCell(c, 5, 2, 9); },
         96, 96, 0, 0, false},
    };
    world::Cells cells = world::BoxCells(5);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit(cells);
        if (step.heapReset) {
            FarHeapReset(kFarHeapDefault);
        }
        std::string error;
        ASSERT_TRUE(DrawEngineView(cells.data(), RAYWALK_DATA_DIR, step.x, step.y, step.angle,
                                   step.presses, &error))
            << error;
        const std::vector<uint8_t> kept(vgaFrame, vgaFrame + kScreenBytes);
        const std::vector<uint8_t> keptDac(vgaDac, vgaDac + sizeof vgaDac);
        ForgetEngineViewSet();
        ASSERT_TRUE(DrawEngineView(cells.data(), RAYWALK_DATA_DIR, step.x, step.y, step.angle,
                                   step.presses, &error))
            << error;
        EXPECT_TRUE(std::memcmp(kept.data(), vgaFrame, kScreenBytes) == 0);
        EXPECT_TRUE(std::memcmp(keptDac.data(), vgaDac, sizeof vgaDac) == 0);
    }
}

// A set changed under the same name is drawn as it now is once the view is
// told to forget it: the workshop writes the world's pictures into one folder.
TEST(MapWork, AViewAfterForgettingTheSetDrawsItsNewFiles) {
    ScratchDir dir;
    dir.CopyDataSet();
    const world::Cells cells = world::BoxCells(5);
    std::string error;
    ASSERT_TRUE(DrawEngineView(cells.data(), dir.path(), 96, 96, 0, 0, &error)) << error;
    const std::vector<uint8_t> before(vgaFrame, vgaFrame + kScreenBytes);
    // palette.pal rewritten with every entry one grey.
    std::string palette(768, '\x20');
    WriteFile(dir / "palette.pal", palette);
    ForgetEngineViewSet();
    ASSERT_TRUE(DrawEngineView(cells.data(), dir.path(), 96, 96, 0, 0, &error)) << error;
    EXPECT_TRUE(std::memcmp(vgaDac, palette.data(), sizeof vgaDac) == 0);
    EXPECT_TRUE(std::memcmp(before.data(), vgaFrame, kScreenBytes) == 0); // the same indices
    ForgetEngineViewSet();
}

} // namespace
