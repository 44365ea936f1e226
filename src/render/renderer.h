// renderer.h: the column renderer.
//
// Owns the column table, which the frame caster fills, and draws it as
// textured strips, darkened with distance by moving each texel down its colour
// ramp, between the ceiling and floor halves.
#pragma once

#include <cstdint>

struct ColumnEntry {
    int16_t wall;      // grid byte & 63; 0 where the ray met no wall
    int16_t texColumn; // 0..63
    int16_t distIndex; // 10..2047
};

inline constexpr int kColumns = 320;
extern ColumnEntry columns[kColumns]; // entry i: screen column i

extern const int16_t colourRamp[256]; // first index of each palette index's ramp

// ClearScreenBuffer, the 320 strips, ShowScreenBuffer. Called by CastFrame.
void DrawColumns();
// The 320 strips into ScreenBuffer with the fast column drawer. Called by DrawColumns.
void DrawStrips();
// The same strips by the per-texel rules written plainly: the reference that
// DrawStrips is held to by the tests and the benchmarks.
void DrawStripsPlain();
// The colour a texel is drawn in at a shade value, by the rules. Used by both drawers.
uint8_t ShadeTexel(uint8_t texel, uint16_t shade);
// Column table back to zero and the colour tables of the shade values dropped
// (the next DrawStrips builds them again). Called by tests.
void ResetRenderer();
