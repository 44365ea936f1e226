// mapwork.cpp: the engine's frame of a view, a column of it taken apart, and
// reachability.
#include "world/mapwork.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "init/map.h"
#include "init/maprules.h"
#include "init/tables.h"
#include "main/driver.h"
#include "pictures/bitmaps.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "vga/vga.h"
#include "view/view.h"

namespace {
constexpr uint8_t kKeypadPlusMake = 0x4E; // keypad +, a step of the darkness

// The data set DrawEngineView last loaded, kept while the far heap holds it.
bool viewSetKept = false;
// Together with the reset count this says whether the loaded set can serve again: DrawEngineView
// needs the same directory and no far heap reset since.
std::string viewSetDir;
uint32_t viewSetResets = 0; // FarHeapResets() just after it was loaded
} // namespace

// Resets the engine's state, loads the tables, copies in the map and places the player, ready for
// casting. CELLS must hold kMapCells bytes. On success the data directory stays set, so that
// DrawEngineView can load the pictures from it; the caller resets it with nullptr.
bool LoadEngineView(const uint8_t* cells, const std::string& dataDir, int16_t x, int16_t y,
                    int16_t angle, std::string* error) {
    FarHeapReset(kFarHeapDefault);
    ResetTables();
    ResetMap();
    ResetCasters();
    if (!Sys_SetDataDirectory(dataDir.c_str())) {
        *error =
            "cannot enter the data set '" + PrintableText(dataDir) + "': " + std::strerror(errno);
        return false;
    }
    // LoadTables ends the program on a short file: its size is checked first.
    FILE* probe = Sys_OpenFile(kTablesFile, "rb");
    bool loaded = false;
    if (probe != nullptr) {
        std::fseek(probe, 0, SEEK_END);
        const long size = std::ftell(probe);
        std::fclose(probe);
        // The size is a minimum, so a longer file passes. The && keeps LoadTables from running on
        // a short one, and a failed ftell gives -1, which is refused as well.
        loaded = size >= static_cast<long>(kTablesFileBytes) && LoadTables() == 1;
    }
    if (!loaded) {
        Sys_SetDataDirectory(nullptr);
        *error = "cannot read '" + PrintableText(dataDir) + "/" + kTablesFile + "'";
        return false;
    }
    map = static_cast<uint8_t*>(FarAlloc(kMapCells));
    // The cells must be in place before the wall grids are built from them.
    std::memcpy(map, cells, kMapCells);
    BuildWallGrids();
    playerX = x;
    playerY = y;
    playerAngle = angle;
    SetDirection(angle);
    return true;
}

// Draws one frame, reloading the data set only when it must: a kept set needs just new cells, wall
// grids and player. Both paths call ResetView first, so the result does not depend on the darkness
// of an earlier call.
bool DrawEngineView(const uint8_t* cells, const std::string& dataDir, int16_t x, int16_t y,
                    int16_t angle, int presses, std::string* error) {
    if (viewSetKept && viewSetDir == dataDir && viewSetResets == FarHeapResets()) {
        // The set as loaded: the cells into the map, its wall grids built again.
        ResetView(); // the darkness and colours of the start
        ResetCasters();
        std::memcpy(map, cells, kMapCells);
        // The grids of the last view are given back before new ones are built, so that repeated
        // views do not pile them up in the far heap.
        FarFree(xzWalls);
        FarFree(yzWalls);
        BuildWallGrids();
        playerX = x;
        playerY = y;
        playerAngle = angle;
        SetDirection(angle);
    } else {
        // Cleared before loading, so that a failure below makes the next call load everything
        // again.
        viewSetKept = false;
        PlatformInit(kFarHeapDefault);
        ResetView(); // the darkness and colours of the start; LoadEngineView places the player
        if (!LoadEngineView(cells, dataDir, x, y, angle, error)) {
            return false;
        }
        // The rest of the program's start-up, as StartUp runs it: a data set
        // that cannot be loaded ends the program with its message and status 1.
        BuildProjection();
        InitScreen();
        LoadBitmaps(kBitmapsFile);
        Sys_SetDataDirectory(nullptr);
        viewSetKept = true;
        viewSetDir = dataDir;
        // Taken last, after the resets that loading itself makes; an earlier count would never
        // match and the set would be loaded each time.
        viewSetResets = FarHeapResets();
    }
    // Presses count from the start darkness, not from the last frame: 3 and then 2 draws the
    // second frame at 2.
    for (int i = 0; i < presses; ++i) {
        DispatchCommand(kKeypadPlusMake);
    }
    CastFrame();
    return true;
}

// Makes the next DrawEngineView load in full. This is needed when files change inside the same
// directory, which comparing the path cannot notice.
void ForgetEngineViewSet() {
    viewSetKept = false;
}

// Floods the open cells from the start cell, then floods each open cell still unmarked as a new
// region. A region's number is its index in the result, and its recorded cell is its first in row
// order. If the start cell is a wall, there are no regions and every cell gets -1.
std::vector<UnreachableRegion> FindUnreachableRegions(const uint8_t* cells,
                                                      std::vector<int>* regionOfCell) {
    std::vector<int> region(kMapCells, -1);
    std::vector<int> queue;
    // Marks every open cell `from` reaches with `mark`; returns how many.
    const auto fill = [&](int from, int mark) {
        // The queue is never popped: `next` walks along it, so its final size is the number of
        // cells reached.
        queue.assign(1, from);
        region[static_cast<size_t>(from)] = mark;
        for (size_t next = 0; next < queue.size(); ++next) {
            const int column = queue[next] % kMapSide, row = queue[next] / kMapSide;
            // Only cells that share a side connect; two open cells that touch at a corner stay
            // apart.
            const int neighbours[4][2] = {
                {column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
            for (const auto& n : neighbours) {
                if (n[0] < 0 || n[0] >= kMapSide || n[1] < 0 || n[1] >= kMapSide) {
                    continue;
                }
                const auto i = static_cast<size_t>(n[0] + n[1] * kMapSide);
                if (cells[i] == 0 && region[i] < 0) {
                    // Marked when queued, not when visited, so that a cell with several reached
                    // neighbours enters the queue once.
                    region[i] = mark;
                    queue.push_back(static_cast<int>(i));
                }
            }
        }
        return static_cast<int>(queue.size());
    };
    std::vector<UnreachableRegion> regions;
    const int start = kStartColumn + kStartRow * kMapSide;
    if (cells[start] == 0) {
        // Regions are numbered from 0 and each takes at least one cell, so kMapCells can never be
        // a region's number.
        fill(start, kMapCells); // reached: told apart from the regions, -1 in the end
        for (int i = 0; i < kMapCells; ++i) {
            if (cells[i] == 0 && region[static_cast<size_t>(i)] < 0) {
                const int size = fill(i, static_cast<int>(regions.size()));
                regions.push_back(UnreachableRegion{i, size});
            }
        }
    }
    if (regionOfCell != nullptr) {
        for (int& r : region) {
            r = r == kMapCells ? -1 : r;
        }
        *regionOfCell = std::move(region);
    }
    return regions;
}

// Tells whether the ray runs towards larger x (for x lines) or larger y (for y lines). Rays
// parallel to the lines cross none of them, and TakeCasterApart leaves those out before asking.
bool RayForward(bool xLines, int16_t angle) {
    return xLines ? angle < kQuarterTurn || angle > kThreeQuarterTurn : angle < kHalfTurn;
}

void CrossingCell(bool xLines, bool into, int16_t line, int32_t cross, bool forward,
                  int16_t* column, int16_t* row) {
    const int32_t along = (cross >> 16) >> 6;
    const int32_t across = (line >> 6) - (forward == into ? 0 : 1);
    const int32_t c = xLines ? across : along;
    const int32_t r = xLines ? along : across;
    const bool inside = c >= 0 && c < kMapSide && r >= 0 && r < kMapSide;
    *column = static_cast<int16_t>(inside ? c : -1);
    *row = static_cast<int16_t>(inside ? r : -1);
}

namespace {

// One caster's walk of the column's ray through the caster's own loop, and
// its hit.
void TakeCasterApart(bool xLines, int16_t x, int16_t y, int16_t angle, int column, CasterPart* part,
                     CasterWalk* walk) {
    *part = CasterPart{};
    // Set before the early returns, so a caster that did not run or hit nothing shows cell -1 and
    // not cell 0.
    part->cellColumn = part->cellRow = -1;
    walk->count = 0;
    const bool along = xLines ? angle == kQuarterTurn || angle == kThreeQuarterTurn
                              : angle == 0 || angle == kHalfTurn;
    // A ray parallel to this caster's lines never crosses one, so `cast` stays false and the walk
    // is empty.
    if (along) {
        return;
    }
    part->cast = true;
    part->byte = xLines ? TraceXLines(x, y, angle, walk) : TraceYLines(x, y, angle, walk);
    if (part->byte == 0) {
        return;
    }
    // The caster leaves its hit in globals, which must be read before another cast replaces them.
    part->line = xLines ? xLineHitX : yLineHitY;
    part->cross = xLines ? xLineHitY : yLineHitX;
    part->factor = xLines ? xDistTable[angle] : yDistTable[angle];
    part->length = RayLength(part->line, xLines ? x : y, part->factor);
    part->corrected = CorrectedDistance(part->length, viewCorrection[column]);
    CrossingCell(xLines, true, part->line, part->cross, RayForward(xLines, angle),
                 &part->cellColumn, &part->cellRow);
}

} // namespace

// Recomputes each stage of one column, from both casters' walks to the shaded texels, out of the
// frame's CAST and ENTRY. The tables, wall textures and projection must be loaded, and
// entry.distIndex must not be 0, because it divides projectionScale.
void TakeColumnApart(int16_t x, int16_t y, int16_t shift, int column, const ColumnCast& cast,
                     const ColumnEntry& entry, ColumnParts* parts) {
    // Casting again overwrites these four globals, so they are put back afterwards and the caller
    // finds the frame's own hits.
    const int16_t xHitX = xLineHitX, yHitY = yLineHitY;
    const int32_t xHitY = xLineHitY, yHitX = yLineHitX;
    TakeCasterApart(true, x, y, cast.angle, column, &parts->x, &parts->xWalk);
    TakeCasterApart(false, x, y, cast.angle, column, &parts->y, &parts->yWalk);
    xLineHitX = xHitX;
    xLineHitY = xHitY;
    yLineHitY = yHitY;
    yLineHitX = yHitX;

    parts->correction = viewCorrection[column];
    parts->correctionMiddle = viewCorrection[kColumns / 2];
    const int16_t d = entry.distIndex;
    parts->quotient = static_cast<int16_t>(projectionScale / d);
    parts->height = wallHeight[d];
    parts->step = texStep[d];
    parts->span = SliceSpan(parts->height, parts->step);
    // Positions have 16 fraction bits; unsigned arithmetic keeps an overflow defined. From 0 with
    // a step of 0x8000, row 127 stands at 0x3f8000, which is texel 63.
    const uint32_t pos = static_cast<uint32_t>(parts->span.pos);
    const uint32_t step = static_cast<uint32_t>(parts->step);
    parts->firstTexel = static_cast<int16_t>(pos >> 16);
    parts->lastTexel =
        static_cast<int16_t>((pos + step * static_cast<uint32_t>(parts->span.rows - 1)) >> 16);
    // The hit's offset along its face: the integer part of the crossing along
    // the line, within its 64 units.
    const int32_t along = cast.hit.lines == kXLineWall ? cast.hitY : cast.hitX;
    parts->texAlong = static_cast<int16_t>((static_cast<uint32_t>(along) >> 16) & 63);
    // A texture column other than the plain offset counts as mirrored. Without a wall there is
    // nothing to compare.
    parts->mirrored = cast.hit.lines != kNoWall && entry.texColumn != parts->texAlong;
    for (int16_t s = 0; s < 8; ++s) {
        parts->shadeAt[s] = ColumnShade(parts->height, s);
    }
    parts->shade = ColumnShade(parts->height, shift);
    // The range test on the wall number must come before it indexes wallTextures. When this is
    // false, `rows` is not written, so readers have to check `textured` first.
    parts->textured = entry.wall > 0 && entry.wall <= kWallTextures &&
                      wallTextures[entry.wall] != nullptr && entry.texColumn >= 0 &&
                      entry.texColumn < kTextureSide;
    parts->darkened = 0;
    if (!parts->textured) {
        return;
    }
    // Textures are stored column by column, so one screen column reads kTextureSide bytes in a
    // row.
    const uint8_t* texels = wallTextures[entry.wall] + kTextureSide * entry.texColumn;
    uint32_t at = pos;
    for (int16_t row = 0; row < parts->span.rows; ++row) {
        StripRow& strip = parts->rows[row];
        strip.texelRow = static_cast<int16_t>(at >> 16);
        strip.texel = texels[at >> 16];
        strip.plain = ShadeTexel(strip.texel, 0);
        strip.shaded = ShadeTexel(strip.texel, parts->shade);
        // Compared with shade 0 and not with the raw texel, because ShadeTexel can change some
        // colours even at shade 0, which is not darkening.
        parts->darkened = static_cast<int16_t>(parts->darkened + (strip.plain != strip.shaded));
        at += step;
    }
}
