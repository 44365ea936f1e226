// mapwork_test.cpp: the open cells no walk from the start reaches, as regions
// (world/mapwork.h), which raywalk-map check warns of and the page's workshop
// shades.
#include <gtest/gtest.h>

#include <vector>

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

} // namespace
