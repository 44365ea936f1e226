// page_map.cpp: what the page's map panel (web/parts/rays.js) reads of the engine.
//
// The panel shows the frame on the canvas from above: the view it was cast
// from, its 320 rays as the frame caster cast them, and any one screen column
// taken apart, each line its casters crossed in turn. Every number comes from
// the engine's own code run again on the frame's view: CastColumnsNoting (the
// frame's own column loop), and TakeColumnApart (world/mapwork.h, which
// raywalk-map columns --column prints): TraceXLines and TraceYLines (the
// casters' own walks), the projection tables and the renderer's shade. The frame's casting
// and drawing are not touched: while the panel is closed nothing here runs,
// and while it is open the frame hook notes the view of each frame shown.
//
// The page calls these functions only while the program waits for the
// browser (its turn, PageYield), when the frame shown is complete; each
// leaves the program's state (the player, the column table, the hit record)
// as it found it. Results are tables of 32-bit values in this module's
// memory, valid until the next call.
#include <cstdint>
#include <cstring>

#include "init/map.h"
#include "init/tables.h"
#include "main/checkpoint.h"
#include "page_map.h"
#include "pictures/bitmaps.h"
#include "platform/platform.h"
#include "platform/web/web.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "render/renderer.h"
#include "view/view.h"
#include "world/mapwork.h"

namespace {

// The view of the latest frame shown, as the page reads it: noted (1 once a
// frame has been shown), the frame's number (its low 31 bits), x, y, angle and
// darkness.
enum ShownField { kShownNoted, kShownFrame, kShownX, kShownY, kShownAngle, kShownDarkness, kShown };
int32_t shownView[kShown];

// Whether the panel follows the frames shown.
bool following = false;

void NoteView(uint64_t frame) {
    shownView[kShownNoted] = 1;
    shownView[kShownFrame] = static_cast<int32_t>(frame & 0x7FFFFFFF);
    shownView[kShownX] = playerX;
    shownView[kShownY] = playerY;
    shownView[kShownAngle] = playerAngle;
    shownView[kShownDarkness] = darkness;
}

} // namespace

void PageMapNoteFrame(uint64_t frame) {
    if (following) {
        NoteView(frame);
    }
}

namespace {

// The view RaywalkMapCast last cast, for the columns taken apart.
bool castDone = false;
int16_t castX = 0, castY = 0, castAngle = 0, castDarkness = 0;
ColumnCast casts[kColumns];
ColumnEntry castColumns[kColumns];

// The program's state, kept while the panel casts again and put back after
// (main/checkpoint.h: casting changes the view's position and angle, the hit
// records and the column table among it).
EngineState kept;

// The cast of RaywalkMapCast, column by column.
enum CastField {
    kCastWall,      // the column table's entry: wall, texture column, distance index
    kCastTexColumn, //
    kCastDistIndex, //
    kCastAngle,     // the ray's angle
    kCastLines,     // WallLines of the nearer hit (0: none)
    kCastByte,      // its grid byte
    kCastLength,    // its ray length
    kCastHitX,      // the crossing chosen, 16.16 world units
    kCastHitY,      //
    kCastCorrected, // the distance index before it is held to 10..2047
    kCastFields
};
int32_t castTable[kColumns * kCastFields];

// One caster's part in a column taken apart (CasterPart): whether it was
// cast (not along its lines), its result byte, the line and crossing of its
// hit, the ray's length to it, that length corrected for the column, the cell
// behind the segment it hit (the cell the ray enters there; -1, -1 off the
// map) and the distance factor of the ray's angle.
enum CasterField {
    kCasterCast,
    kCasterByte,
    kCasterLine,
    kCasterCross,
    kCasterLength,
    kCasterCorrected,
    kCasterCellColumn,
    kCasterCellRow,
    kCasterFactor,
    kCasterFields
};

// A column taken apart (ColumnParts).
enum ColumnField {
    kColumnIndex,
    kColumnAngle,
    kColumnX,          // the view: x, y, angle, darkness
    kColumnY,          //
    kColumnViewAngle,  //
    kColumnDarkness,   //
    kColumnLines,      // the hit chosen (WallLines)
    kColumnCorrected,  // its distance index before and after it is held to 10..2047
    kColumnDistIndex,  //
    kColumnWall,       // the column table's wall and texture column
    kColumnTexColumn,  //
    kColumnTexture,    // 1 when the wall has a texture to draw
    kColumnHeight,     // wallHeight[distIndex]
    kColumnStep,       // texStep[distIndex], 16.16 texels a row
    kColumnTop,        // the first screen row of the strip and how many rows it covers
    kColumnRows,       //
    kColumnFirstTexel, // the texel rows of its first and last screen rows
    kColumnLastTexel,  //
    kColumnShade,      // the shade at the view's darkness, and the lowering (shade / 3)
    kColumnLowering,   //
    kColumnDarkened,   // screen rows drawn in another colour than at shade 0
    kColumnXCaster,    // kCasterFields for the x-lines, then for the y-lines
    kColumnYCaster = kColumnXCaster + kCasterFields,
    kColumnCorrection = kColumnYCaster + kCasterFields, // viewCorrection[column]
    kColumnCorrectionMiddle,                            // viewCorrection[160], a ray straight ahead
    kColumnQuotient, // projectionScale / distIndex, before it is made even
    kColumnTexAlong, // the hit's offset along its face (0..63)
    kColumnMirrored, // 1 when the texture column is that offset mirrored
    kColumnShadeAt,  // the shade at darkness 0..7
    kColumnFields = kColumnShadeAt + 8
};
int32_t columnTable[kColumnFields];

// A walk line by line: the number of lines, then for each the caster (1 x, 2
// y), the line, the 16.16 crossing along it, the grid index read, the byte
// found there, the cell the ray enters there and the cell it leaves (each
// column, row and the map's value of it; -1, -1, -1 off the map).
constexpr int kWalkFields = 11;
int32_t walkTable[1 + 2 * kMaxCrossings * kWalkFields];

// The strip of the column taken apart, row by row: the number of rows, then
// for each the screen row, the texel row, the texel and the colours drawn at
// shade 0 and at the column's shade.
constexpr int kStripFields = 5;
int32_t stripTable[1 + kScreenHeight * kStripFields];

ColumnParts parts;

void WriteCaster(const CasterPart& part, int32_t* fields) {
    fields[kCasterCast] = part.cast ? 1 : 0;
    fields[kCasterByte] = part.byte;
    fields[kCasterLine] = part.line;
    fields[kCasterCross] = part.cross;
    fields[kCasterLength] = part.length;
    fields[kCasterCorrected] = static_cast<int32_t>(part.corrected);
    fields[kCasterCellColumn] = part.cellColumn;
    fields[kCasterCellRow] = part.cellRow;
    fields[kCasterFactor] = part.factor;
}

bool Ready() {
    return map != nullptr && xzWalls != nullptr && yzWalls != nullptr && xDistTable != nullptr;
}

} // namespace

// The panel follows the frames shown (on: 1) or stops (0). Returns the view
// of the latest frame shown (kShown values; noted 0 until a frame has been
// shown since the panel began to follow).
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* RaywalkMapFollow(int on) {
    if (on != 0 && !following) {
        shownView[kShownNoted] = 0;
        // A frame held (a walk watched, paused) is the frame on the canvas, and the
        // program's state is still its view: noted now, as no other frame may come.
        if (uint64_t frame = 0; WebHeldFrame(&frame)) {
            NoteView(frame);
        }
    }
    following = on != 0;
    return shownView;
}

// The map's 4096 cells, row by row, or null before the map is read.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* RaywalkMapCells() {
    return Ready() ? map : nullptr;
}

// The colour each wall number stands for on the map, 0xRRGGBB: the mean of
// its texture through the palette; -1 for a number without a texture.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* RaywalkMapColours() {
    static int32_t colours[kWallTextures + 1];
    colours[0] = -1;
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        const uint8_t* texels = wallTextures[wall];
        if (texels == nullptr) {
            colours[wall] = -1;
            continue;
        }
        uint32_t sum[3] = {0, 0, 0};
        for (int t = 0; t < kTextureSide * kTextureSide; ++t) {
            for (int c = 0; c < 3; ++c) {
                sum[c] += DacTo8Bit(vgaDac[3 * texels[t] + c]);
            }
        }
        constexpr uint32_t kTexels = kTextureSide * kTextureSide;
        colours[wall] = static_cast<int32_t>((sum[0] / kTexels) << 16 | (sum[1] / kTexels) << 8 |
                                             sum[2] / kTexels);
    }
    return colours;
}

// Casts the frame of the latest frame shown again, as the frame caster cast
// it: kCastFields values a column, or null when no frame has been noted.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* RaywalkMapCast() {
    if (shownView[kShownNoted] == 0 || !Ready()) {
        return nullptr;
    }
    SaveEngineState(&kept);
    castX = static_cast<int16_t>(shownView[kShownX]);
    castY = static_cast<int16_t>(shownView[kShownY]);
    castAngle = static_cast<int16_t>(shownView[kShownAngle]);
    castDarkness = static_cast<int16_t>(shownView[kShownDarkness]);
    playerX = castX;
    playerY = castY;
    playerAngle = castAngle;
    CastColumnsNoting(casts);
    std::memcpy(castColumns, columns, sizeof columns);
    RestoreEngineState(kept);
    castDone = true;
    for (int i = 0; i < kColumns; ++i) {
        int32_t* row = &castTable[i * kCastFields];
        const ColumnCast& cast = casts[i];
        row[kCastWall] = castColumns[i].wall;
        row[kCastTexColumn] = castColumns[i].texColumn;
        row[kCastDistIndex] = castColumns[i].distIndex;
        row[kCastAngle] = cast.angle;
        row[kCastLines] = cast.hit.lines;
        row[kCastByte] = cast.hit.wall;
        row[kCastLength] = cast.hit.length;
        row[kCastHitX] = cast.hitX;
        row[kCastHitY] = cast.hitY;
        row[kCastCorrected] = static_cast<int32_t>(cast.corrected);
    }
    return castTable;
}

// Column `i` (0..319) of the last cast taken apart: kColumnFields values, or
// null before a cast or for a column off the screen.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* RaywalkMapColumn(int i) {
    if (i < 0 || i >= kColumns || !castDone || !Ready()) {
        return nullptr;
    }
    const ColumnCast& cast = casts[i];
    const ColumnEntry& entry = castColumns[i];
    TakeColumnApart(castX, castY, castDarkness, i, cast, entry, &parts);
    columnTable[kColumnIndex] = i;
    columnTable[kColumnAngle] = cast.angle;
    columnTable[kColumnX] = castX;
    columnTable[kColumnY] = castY;
    columnTable[kColumnViewAngle] = castAngle;
    columnTable[kColumnDarkness] = castDarkness;
    columnTable[kColumnLines] = cast.hit.lines;
    columnTable[kColumnCorrected] = static_cast<int32_t>(cast.corrected);
    columnTable[kColumnDistIndex] = entry.distIndex;
    columnTable[kColumnWall] = entry.wall;
    columnTable[kColumnTexColumn] = entry.texColumn;
    columnTable[kColumnTexture] = parts.textured ? 1 : 0;
    columnTable[kColumnHeight] = parts.height;
    columnTable[kColumnStep] = parts.step;
    columnTable[kColumnTop] = parts.span.top;
    columnTable[kColumnRows] = parts.span.rows;
    columnTable[kColumnFirstTexel] = parts.firstTexel;
    columnTable[kColumnLastTexel] = parts.lastTexel;
    columnTable[kColumnShade] = parts.shade;
    columnTable[kColumnLowering] = parts.shade / 3;
    columnTable[kColumnDarkened] = parts.darkened;
    WriteCaster(parts.x, &columnTable[kColumnXCaster]);
    WriteCaster(parts.y, &columnTable[kColumnYCaster]);
    columnTable[kColumnCorrection] = parts.correction;
    columnTable[kColumnCorrectionMiddle] = parts.correctionMiddle;
    columnTable[kColumnQuotient] = parts.quotient;
    columnTable[kColumnTexAlong] = parts.texAlong;
    columnTable[kColumnMirrored] = parts.mirrored ? 1 : 0;
    for (int shift = 0; shift < 8; ++shift) {
        columnTable[kColumnShadeAt + shift] = parts.shadeAt[shift];
    }
    return columnTable;
}

// The lines the casters crossed for the column RaywalkMapColumn took apart
// last, x-lines first, in the order they crossed them.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* RaywalkMapWalk() {
    int32_t* out = walkTable + 1;
    int32_t count = 0;
    const int16_t angle = castDone ? casts[columnTable[kColumnIndex]].angle : 0;
    for (const CasterWalk* walk : {&parts.xWalk, &parts.yWalk}) {
        const bool xLines = walk == &parts.xWalk;
        const bool forward = RayForward(xLines, angle);
        for (int k = 0; k < walk->count; ++k) {
            const LineCrossing& c = walk->crossings[k];
            out[0] = xLines ? kXLineWall : kYLineWall;
            out[1] = c.line;
            out[2] = c.cross;
            out[3] = c.index;
            out[4] = c.byte;
            for (const bool into : {true, false}) {
                int16_t column = -1, row = -1;
                CrossingCell(xLines, into, c.line, c.cross, forward, &column, &row);
                int32_t* cell = out + (into ? 5 : 8);
                cell[0] = column;
                cell[1] = row;
                cell[2] = column >= 0 ? map[row * kMapSide + column] : -1;
            }
            out += kWalkFields;
            ++count;
        }
    }
    walkTable[0] = count;
    return walkTable;
}

// The strip of the column RaywalkMapColumn took apart last, row by row (no
// rows where its wall has no texture).
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* RaywalkMapStrip() {
    int32_t* out = stripTable + 1;
    const int16_t rows = parts.textured ? parts.span.rows : 0;
    for (int16_t k = 0; k < rows; ++k) {
        const StripRow& row = parts.rows[k];
        out[0] = parts.span.top + k;
        out[1] = row.texelRow;
        out[2] = row.texel;
        out[3] = row.plain;
        out[4] = row.shaded;
        out += kStripFields;
    }
    stripTable[0] = rows;
    return stripTable;
}

// The palette shown, 256 colours 0xRRGGBB.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* RaywalkMapPalette() {
    static int32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = DacTo8Bit(vgaDac[3 * i]) << 16 | DacTo8Bit(vgaDac[3 * i + 1]) << 8 |
                     DacTo8Bit(vgaDac[3 * i + 2]);
    }
    return colours;
}

// Wall `wall`'s texture, 64 x 64 palette indices column by column (texel row
// r of texture column t is byte 64 t + r), or null for a number without one.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* RaywalkMapTexture(int wall) {
    if (wall < 1 || wall > kWallTextures || !Ready()) {
        return nullptr;
    }
    return wallTextures[wall];
}
