// page_map.cpp: what the page's map panel (web/parts/rays.js) reads of the engine.
//
// The panel shows the frame on the canvas from above: the view it was cast
// from, its 320 rays as the frame caster cast them, and any one screen column
// taken apart, each line its casters crossed in turn. Every number comes from
// the engine's own code run again on the frame's view: CastColumnsNoting (the
// frame's own column loop), TraceXLines and TraceYLines (the casters' own
// walks), the projection tables and the renderer's shade. The frame's casting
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
#include "pictures/bitmaps.h"
#include "platform/platform.h"
#include "platform/web.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "render/renderer.h"
#include "view/view.h"

namespace {

// The view of the latest frame shown, as the page reads it: noted (1 once a
// frame has been shown), the frame's number (its low 31 bits), x, y, angle and
// darkness.
enum ShownField { kShownNoted, kShownFrame, kShownX, kShownY, kShownAngle, kShownDarkness, kShown };
int32_t shownView[kShown];

// The program's own frame hook, called after the view is noted.
void (*programHook)(uint64_t) = nullptr;

void NoteShownView(uint64_t frame) {
    shownView[kShownNoted] = 1;
    shownView[kShownFrame] = static_cast<int32_t>(frame & 0x7FFFFFFF);
    shownView[kShownX] = playerX;
    shownView[kShownY] = playerY;
    shownView[kShownAngle] = playerAngle;
    shownView[kShownDarkness] = darkness;
    if (programHook != nullptr) {
        programHook(frame);
    }
}

// The view RaywalkMapCast last cast, for the columns taken apart.
bool castDone = false;
int16_t castX = 0, castY = 0, castAngle = 0, castDarkness = 0;
ColumnCast casts[kColumns];
ColumnEntry castColumns[kColumns];

// The program's state that casting again would change, kept and put back.
struct Kept {
    int16_t x, y, angle;
    int16_t xHitX, yHitY;
    int32_t xHitY, yHitX;
    ColumnEntry entries[kColumns];
};
Kept kept;

void Keep() {
    kept.x = playerX;
    kept.y = playerY;
    kept.angle = playerAngle;
    kept.xHitX = xLineHitX;
    kept.xHitY = xLineHitY;
    kept.yHitY = yLineHitY;
    kept.yHitX = yLineHitX;
    std::memcpy(kept.entries, columns, sizeof columns);
}

void PutBack() {
    playerX = kept.x;
    playerY = kept.y;
    playerAngle = kept.angle;
    xLineHitX = kept.xHitX;
    xLineHitY = kept.xHitY;
    yLineHitY = kept.yHitY;
    yLineHitX = kept.yHitX;
    std::memcpy(columns, kept.entries, sizeof columns);
}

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

// One caster's walk for a column taken apart: whether it was cast (not along
// its lines), its result byte, the line and crossing of its hit, the ray's
// length to it, that length corrected for the column, and the cell behind the
// segment it hit (the cell the ray enters there; -1, -1 off the map).
enum CasterField {
    kCasterCast,
    kCasterByte,
    kCasterLine,
    kCasterCross,
    kCasterLength,
    kCasterCorrected,
    kCasterCellColumn,
    kCasterCellRow,
    kCasterFields
};

// A column taken apart.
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
    kColumnFields = kColumnYCaster + kCasterFields
};
int32_t columnTable[kColumnFields];

// A walk line by line: the number of lines, then for each the caster (1 x, 2
// y), the line, the 16.16 crossing along it, the grid index read and the byte
// found there.
constexpr int kWalkFields = 5;
int32_t walkTable[1 + 2 * kMaxCrossings * kWalkFields];
CasterWalk xWalk, yWalk;

// The cell a caster's hit segment leads into along the ray.
void HitCell(bool xLines, int16_t line, int32_t cross, bool forward, int32_t* fields) {
    const int32_t along = (cross >> 16) >> 6;
    const int32_t across = (line >> 6) - (forward ? 0 : 1);
    int32_t column = xLines ? across : along;
    int32_t row = xLines ? along : across;
    if (column < 0 || column >= kMapSide || row < 0 || row >= kMapSide) {
        column = row = -1;
    }
    fields[kCasterCellColumn] = column;
    fields[kCasterCellRow] = row;
}

// Both walks of column `i`'s ray from the cast view, through the casters'
// own loops; the hit record is put back by the caller.
void TraceColumn(int i) {
    const int16_t angle = casts[i].angle;
    xWalk.count = yWalk.count = 0;
    int32_t* xFields = &columnTable[kColumnXCaster];
    int32_t* yFields = &columnTable[kColumnYCaster];
    std::memset(xFields, 0, sizeof(int32_t) * 2 * kCasterFields);
    xFields[kCasterCellColumn] = xFields[kCasterCellRow] = -1;
    yFields[kCasterCellColumn] = yFields[kCasterCellRow] = -1;
    if (angle != kQuarterTurn && angle != kThreeQuarterTurn) {
        xFields[kCasterCast] = 1;
        const uint8_t byte = TraceXLines(castX, castY, angle, &xWalk);
        xFields[kCasterByte] = byte;
        if (byte != 0) {
            xFields[kCasterLine] = xLineHitX;
            xFields[kCasterCross] = xLineHitY;
            const int32_t length = RayLength(xLineHitX, castX, xDistTable[angle]);
            xFields[kCasterLength] = length;
            xFields[kCasterCorrected] =
                static_cast<int32_t>(CorrectedDistance(length, viewCorrection[i]));
            HitCell(true, xLineHitX, xLineHitY, angle < kQuarterTurn || angle > kThreeQuarterTurn,
                    xFields);
        }
    }
    if (angle != 0 && angle != kHalfTurn) {
        yFields[kCasterCast] = 1;
        const uint8_t byte = TraceYLines(castX, castY, angle, &yWalk);
        yFields[kCasterByte] = byte;
        if (byte != 0) {
            yFields[kCasterLine] = yLineHitY;
            yFields[kCasterCross] = yLineHitX;
            const int32_t length = RayLength(yLineHitY, castY, yDistTable[angle]);
            yFields[kCasterLength] = length;
            yFields[kCasterCorrected] =
                static_cast<int32_t>(CorrectedDistance(length, viewCorrection[i]));
            HitCell(false, yLineHitY, yLineHitX, angle < kHalfTurn, yFields);
        }
    }
}

// The strip of column `i` as the renderer draws it at the view's darkness.
void TakeStripApart(int i) {
    const ColumnEntry& entry = castColumns[i];
    const int16_t d = entry.distIndex;
    const int16_t height = wallHeight[d];
    const int32_t step = texStep[d];
    const StripSpan span = SliceSpan(height, step);
    const uint16_t shade = ColumnShade(height, castDarkness);
    columnTable[kColumnHeight] = height;
    columnTable[kColumnStep] = step;
    columnTable[kColumnTop] = span.top;
    columnTable[kColumnRows] = span.rows;
    columnTable[kColumnFirstTexel] = span.pos >> 16;
    columnTable[kColumnLastTexel] =
        static_cast<int32_t>((static_cast<uint32_t>(span.pos) +
                              static_cast<uint32_t>(step) * static_cast<uint32_t>(span.rows - 1)) >>
                             16);
    columnTable[kColumnShade] = shade;
    columnTable[kColumnLowering] = shade / 3;
    const bool textured = entry.wall > 0 && entry.wall <= kWallTextures &&
                          wallTextures[entry.wall] != nullptr && entry.texColumn >= 0 &&
                          entry.texColumn < kTextureSide;
    columnTable[kColumnTexture] = textured ? 1 : 0;
    int32_t darkened = 0;
    if (textured) {
        const uint8_t* texels = wallTextures[entry.wall] + kTextureSide * entry.texColumn;
        uint32_t pos = static_cast<uint32_t>(span.pos);
        for (int16_t row = 0; row < span.rows; ++row) {
            const uint8_t texel = texels[pos >> 16];
            darkened += ShadeTexel(texel, shade) != ShadeTexel(texel, 0) ? 1 : 0;
            pos += static_cast<uint32_t>(step);
        }
    }
    columnTable[kColumnDarkened] = darkened;
}

bool Ready() {
    return map != nullptr && xzWalls != nullptr && yzWalls != nullptr && xDistTable != nullptr;
}

} // namespace

// The panel follows the frames shown (on: 1) or stops (0). Returns the view
// of the latest frame shown (kShown values; noted 0 until a frame has been
// shown since the panel began to follow).
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* RaywalkMapFollow(int on) {
    if (on != 0 && frameShownHook != NoteShownView) {
        programHook = frameShownHook;
        frameShownHook = NoteShownView;
        shownView[kShownNoted] = 0;
    } else if (on == 0 && frameShownHook == NoteShownView) {
        frameShownHook = programHook;
        programHook = nullptr;
    }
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
    Keep();
    castX = static_cast<int16_t>(shownView[kShownX]);
    castY = static_cast<int16_t>(shownView[kShownY]);
    castAngle = static_cast<int16_t>(shownView[kShownAngle]);
    castDarkness = static_cast<int16_t>(shownView[kShownDarkness]);
    playerX = castX;
    playerY = castY;
    playerAngle = castAngle;
    CastColumnsNoting(casts);
    std::memcpy(castColumns, columns, sizeof columns);
    PutBack();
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
    Keep();
    TraceColumn(i);
    PutBack();
    const ColumnCast& cast = casts[i];
    columnTable[kColumnIndex] = i;
    columnTable[kColumnAngle] = cast.angle;
    columnTable[kColumnX] = castX;
    columnTable[kColumnY] = castY;
    columnTable[kColumnViewAngle] = castAngle;
    columnTable[kColumnDarkness] = castDarkness;
    columnTable[kColumnLines] = cast.hit.lines;
    columnTable[kColumnCorrected] = static_cast<int32_t>(cast.corrected);
    columnTable[kColumnDistIndex] = castColumns[i].distIndex;
    columnTable[kColumnWall] = castColumns[i].wall;
    columnTable[kColumnTexColumn] = castColumns[i].texColumn;
    TakeStripApart(i);
    return columnTable;
}

// The lines the casters crossed for the column RaywalkMapColumn took apart
// last, x-lines first, in the order they crossed them.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* RaywalkMapWalk() {
    int32_t* out = walkTable + 1;
    int32_t count = 0;
    for (const CasterWalk* walk : {&xWalk, &yWalk}) {
        for (int k = 0; k < walk->count; ++k) {
            const LineCrossing& c = walk->crossings[k];
            out[0] = walk == &xWalk ? kXLineWall : kYLineWall;
            out[1] = c.line;
            out[2] = c.cross;
            out[3] = c.index;
            out[4] = c.byte;
            out += kWalkFields;
            ++count;
        }
    }
    walkTable[0] = count;
    return walkTable;
}
