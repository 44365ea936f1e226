// frame.h: the frame caster.
//
// Casts one ray per screen column from the player and fills the renderer's
// column table with the nearer hit's wall, texture column and distance index.
#pragma once

#include <cstdint>

#include "raycast/casters.h"
#include "render/projection.h"
#include "render/renderer.h"

// Fills columns for the player's view, then DrawColumns. Called by RunProgram
// for the first frame and by RunLoop once a pass.
void CastFrame();
// Fills columns only, without drawing; the tests and benchmarks call it too.
void CastColumns();

// What the frame caster found for one column, beyond its column table entry:
// the ray's angle, the nearer hit of the two casters (which line set, the grid
// byte, the ray's length), the crossing it chose (16.16 world units; 0 where
// the ray met no wall) and the distance index before it is held to 10..2047.
struct ColumnCast {
    int16_t angle;
    NearerHit hit;
    int32_t hitX;
    int32_t hitY;
    uint32_t corrected;
};
// CastColumns, the very same loop, with each column's cast noted in casts[]:
// for showing how a frame was cast.
void CastColumnsNoting(ColumnCast casts[kColumns]);
