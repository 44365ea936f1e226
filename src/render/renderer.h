// renderer.h: the column renderer.
//
// Owns the column table, which the frame caster fills, and draws it as
// textured strips, darkened with distance by moving each texel down its colour
// ramp, between the ceiling and floor halves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct ColumnEntry {
    int16_t wall;      // grid byte & 63; 0 where the ray met no wall
    int16_t texColumn; // 0..63
    int16_t distIndex; // 10..2047
};

inline constexpr int kColumns = 320;
extern ColumnEntry columns[kColumns]; // entry i: screen column i

// The palette's colour ramps: runs of indices from near black (first) to bright
// (last). Darkening moves a texel down its ramp; 31 and 255 are ramps of one
// index, which ShadeTexel exchanges for look-alikes that can be darkened. The
// data set's palette is drawn along these ramps.
struct ColourRampSpan {
    int16_t first;
    int16_t length;
};
inline constexpr ColourRampSpan kColourRamps[] = {
    {0, 31},   {31, 1},   {32, 32},  {64, 32},  {96, 32},  {128, 32},
    {160, 16}, {176, 16}, {192, 32}, {224, 16}, {240, 15}, {255, 1},
};

// The first index of each palette index's ramp.
constexpr std::array<int16_t, 256> MakeColourRamp() {
    std::array<int16_t, 256> rampOf{};
    int next = 0;
    for (const ColourRampSpan& ramp : kColourRamps) {
        if (ramp.first != next) {
            throw "the ramps must cover the palette in order";
        }
        for (int k = 0; k < ramp.length; ++k) {
            rampOf[static_cast<std::size_t>(next++)] = ramp.first;
        }
    }
    if (next != 256) {
        throw "the ramps must cover the palette in order";
    }
    return rampOf;
}
inline constexpr std::array<int16_t, 256> colourRamp = MakeColourRamp();

// ClearScreenBuffer, the 320 strips, ShowScreenBuffer.
void DrawColumns();
// The 320 strips into ScreenBuffer with the fast column drawer.
void DrawStrips();
// The same strips drawn plainly, one ShadeTexel per pixel: the reference that
// DrawStrips is held to by the tests and the benchmarks.
void DrawStripsPlain();
// The colour a texel is drawn in at a shade value: moved down its ramp by a
// third of the shade, or index 2 where that would leave the ramp.
uint8_t ShadeTexel(uint8_t texel, uint16_t shade);
// Column table back to zero and the colour tables of the shade values dropped
// (the next DrawStrips builds them again). Called by tests.
void ResetRenderer();
