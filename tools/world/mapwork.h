// mapwork.h: what the world-making code does with a map in the page as in the
// tools: the engine's own frame of a view of it (raywalk-map frame, and the
// page's workshop's live view), one screen column of a cast view taken apart
// (raywalk-map columns --column, and the page's map panel) and the open cells
// a walk from the start cannot reach. Engine code alone (no libpng),
// so that the page's build takes it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raycast/casters.h"
#include "raycast/frame.h"
#include "render/renderer.h"

// The engine's tables from `dataDir` and `cells` (4096 bytes, column + 64 *
// row) as its map and wall grids, the player at (x, y) facing `angle`: what
// the frame caster reads. False (with the reason in `error`) when the tables
// cannot be read.
bool LoadEngineView(const uint8_t* cells, const std::string& dataDir, int16_t x, int16_t y,
                    int16_t angle, std::string* error);
// The engine's own frame of that view, with every table, picture and the
// palette of `dataDir`, at the darkness of `presses` presses of keypad + from
// the start (with the ceiling and floor colours they give): in vgaFrame
// through vgaDac, as the program would show it. False (with the reason) when
// the tables cannot be read; a picture that cannot be loaded ends the program
// with its message and status 1, as at start-up.
// The set's tables, projection, palette and pictures are loaded once and kept
// in the far heap for the next call on the same `dataDir`, which then only
// takes the cells and the view (the workshop's redraw after an edit): until
// ForgetEngineViewSet, or until the far heap is reset by anything else.
bool DrawEngineView(const uint8_t* cells, const std::string& dataDir, int16_t x, int16_t y,
                    int16_t angle, int presses, std::string* error);
// The next DrawEngineView loads its data set anew. Called by whoever changes a
// file of a set it has drawn from (the page's workshop, when the world's
// palette or a picture changes).
void ForgetEngineViewSet();

// The open cells that no walk from the start cell reaches, going from an open
// cell to an open neighbour across a side (a corner is no way through), as
// regions of cells that reach each other, in the order of their first cells
// (row by row). `regionOfCell` (when given) gets each cell's region, or -1.
// A solid start reaches nothing and leaves nothing unreached: it is a
// problem of its own (init/maprules.h).
struct UnreachableRegion {
    int first; // the region's first cell, column + 64 * row
    int size;  // its cells
};
std::vector<UnreachableRegion> FindUnreachableRegions(const uint8_t* cells,
                                                      std::vector<int>* regionOfCell = nullptr);

// One caster's part in a column taken apart: whether it was cast (not along
// its lines), its result (the grid byte of its hit, 0 for none) and, for a
// hit, the line and the 16.16 crossing along it, the distance factor of the
// ray's angle (xDistTable or yDistTable), the ray's length to the hit
// (RayLength), that length corrected for the column (CorrectedDistance) and
// the cell the ray enters there (-1, -1 off the map).
struct CasterPart {
    bool cast;
    uint8_t byte;
    int16_t line;
    int32_t cross;
    int32_t factor;
    int32_t length;
    uint32_t corrected;
    int16_t cellColumn, cellRow;
};

// One row of a column's strip as the renderer draws it: the texel row read,
// the texel, and the colour drawn at shade 0 and at the column's shade.
struct StripRow {
    int16_t texelRow;
    uint8_t texel;
    uint8_t plain;
    uint8_t shaded;
};

// A screen column of a cast view taken apart, from the frame caster's cast of
// it (cast, entry) and the engine's tables: both casters' walks and hits; the
// view correction of the column and of the middle column (a ray straight
// ahead); the projection's quotient (projectionScale / distIndex, before it is
// made even), the slice's height, texture step and span, the texel rows of its
// first and last screen rows; the hit's offset along its wall face (the
// crossing's integer part & 63) and whether the texture column is that offset
// mirrored; the shade at each darkness 0..7 and at `shift`; and, where the
// wall has a texture (textured), every row of the strip and how many of them
// the shade darkened (drawn in another colour than at shade 0).
struct ColumnParts {
    CasterPart x, y;
    CasterWalk xWalk, yWalk;
    int32_t correction;
    int32_t correctionMiddle;
    int16_t quotient;
    int16_t height;
    int32_t step;
    StripSpan span;
    int16_t firstTexel, lastTexel;
    int16_t texAlong;
    bool mirrored;
    uint16_t shadeAt[8];
    uint16_t shade;
    bool textured;
    int16_t darkened;
    StripRow rows[200];
};

// Takes screen column `column` of the view from (x, y) apart, the casters'
// walks traced again over the map and grids loaded; the hit record is left as
// it was found.
void TakeColumnApart(int16_t x, int16_t y, int16_t shift, int column, const ColumnCast& cast,
                     const ColumnEntry& entry, ColumnParts* parts);
// Whether a ray along `angle` goes toward larger x (xLines) or larger y.
bool RayForward(bool xLines, int16_t angle);
// The cell a ray enters (`into`) or leaves where it crosses `line` (x-lines
// or y-lines) at the 16.16 `cross`, going toward larger x (or y) or not; -1,
// -1 off the map. A marked segment borders a wall on one side or the other:
// a caster sees only its own lines, so it may cross a segment marked by the
// cell it leaves, beyond a wall of the other lines.
void CrossingCell(bool xLines, bool into, int16_t line, int32_t cross, bool forward,
                  int16_t* column, int16_t* row);
