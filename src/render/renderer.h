// renderer.h: the column renderer.
//
// Owns the column table, which the frame caster fills, and draws it as
// textured strips, darkened with distance by moving each texel down its colour
// ramp, between the ceiling and floor halves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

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

// Whether the ramps cover the palette, each beginning where the one before ends.
constexpr bool RampsCoverThePalette() {
    int next = 0;
    for (const ColourRampSpan& ramp : kColourRamps) {
        if (ramp.first != next || ramp.length < 1) {
            return false;
        }
        next += ramp.length;
    }
    return next == 256;
}
static_assert(RampsCoverThePalette());

// The first index of the ramp that palette index `index` lies in.
constexpr int16_t RampFirst(int index) {
    int16_t first = 0;
    for (const ColourRampSpan& ramp : kColourRamps) {
        if (ramp.first <= index) {
            first = ramp.first;
        }
    }
    return first;
}

template <typename Indices>
struct ColourRampTable;
template <std::size_t... I>
struct ColourRampTable<std::index_sequence<I...>> {
    static constexpr int16_t first[] = {RampFirst(static_cast<int>(I))...};
};
// The first index of each palette index's ramp, by palette index.
inline constexpr const int16_t (&colourRamp)[256] =
    ColourRampTable<std::make_index_sequence<256>>::first;

// The shade of a slice `height` rows tall at a darkness of `shift`:
// (127 - height) >> shift for slices up to 127 rows, else 0, an unsigned
// comparison and a logical shift on 16-bit values. A texel is drawn in
// ShadeTexel(texel, shade), lowered by a third of the shade.
inline constexpr uint16_t kDarkestShade = 127; // the shade of a slice of height 0
inline uint16_t ColumnShade(int16_t height, int16_t shift) {
    const uint16_t h = static_cast<uint16_t>(height);
    const uint16_t s = static_cast<uint16_t>(shift);
    if (h > kDarkestShade || s >= 16) {
        return 0;
    }
    return static_cast<uint16_t>(static_cast<uint16_t>(kDarkestShade - h) >> s);
}

// Where a slice `height` rows tall lies on the screen: its first row, how
// many rows it covers and the 16.16 texel position of its first row (a slice
// taller than the screen is cut to the middle 200 rows of it).
struct StripSpan {
    int16_t top;
    int16_t rows;
    int32_t pos;
};
inline StripSpan SliceSpan(int16_t height, int32_t step) {
    const int16_t top = static_cast<int16_t>((200 - height) >> 1);
    if (top < 0) {
        return StripSpan{
            0, static_cast<int16_t>(height + 2 * top),
            static_cast<int32_t>(static_cast<uint32_t>(step) * static_cast<uint32_t>(-top))};
    }
    return StripSpan{top, height, 0};
}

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
