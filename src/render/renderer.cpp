// renderer.cpp: the column renderer.
//
// DrawStrips is the fast column drawer. A texel's colour (ShadeTexel) depends
// only on the texel and the shade, so one colour table per shade value, built
// once, replaces it by a single read, and everything that depends on the column
// alone is found once per strip. Adjacent strips of the same height and step
// start on the same row and read the same texel index in every row: up to
// eight of them are drawn together, one copy of their colours per row, and
// when such a strip has more rows than texels the colours of each texel index
// are looked up once, not once per row. DrawStripsPlain draws every pixel on
// its own with ShadeTexel: the reference the fast drawer is held to.
#include "render/renderer.h"

#include <cstring>

#include "pictures/bitmaps.h"
#include "render/projection.h"
#include "vga/vga.h"
#include "view/view.h"

ColumnEntry columns[kColumns];

namespace {

constexpr int kRowBytes = 320;

// One colour table per shade value: the colour each texel is drawn in.
uint8_t shadeTables[kDarkestShade + 1][256];
bool shadeTablesBuilt = false;

void BuildShadeTables() {
    for (uint16_t shade = 0; shade <= kDarkestShade; ++shade) {
        for (int texel = 0; texel < 256; ++texel) {
            shadeTables[shade][texel] = ShadeTexel(static_cast<uint8_t>(texel), shade);
        }
    }
    shadeTablesBuilt = true;
}

// The texture column an entry draws, or null where the column shows ceiling
// and floor only (no wall, or a wall number without a texture). Whatever the
// entry holds, the column and the distance index stay inside their tables.
const uint8_t* EntryColumn(const ColumnEntry& entry, int16_t* distIndex) {
    if (entry.wall <= 0 || entry.wall > kWallTextures || wallTextures[entry.wall] == nullptr) {
        return nullptr;
    }
    const int16_t column = entry.texColumn < 0 ? 0 : entry.texColumn > 63 ? 63 : entry.texColumn;
    const int16_t d = entry.distIndex;
    *distIndex = d < kNearestDistance    ? kNearestDistance
                 : d > kFarthestDistance ? kFarthestDistance
                                         : d;
    return wallTextures[entry.wall] + kTextureSide * column;
}

} // namespace

void DrawColumns() {
    ClearScreenBuffer();
    DrawStrips();
    ShowScreenBuffer();
}

namespace {

// N adjacent strips of one height and step: the same rows, the same texel
// index in each row. `sources` are their texture columns.
template <int N>
void DrawRun(const uint8_t* const* sources, uint8_t* dest, int32_t rows, uint32_t frac,
             uint32_t step, const uint8_t* colours) {
    const uint32_t first = frac >> 16;
    const uint32_t last = (frac + step * static_cast<uint32_t>(rows - 1)) >> 16;
    if (last > 63 || last - first >= static_cast<uint32_t>(rows)) {
        // More texels than rows: each row shades its own.
        for (; rows > 0; --rows) {
            const uint32_t t = frac >> 16;
            for (int k = 0; k < N; ++k) {
                dest[k] = colours[sources[k][t]];
            }
            dest += kRowBytes;
            frac += step;
        }
        return;
    }
    // Each texel index the rows reach, shaded once for the N columns.
    alignas(N) uint8_t shaded[kTextureSide][N];
    for (uint32_t t = first; t <= last; ++t) {
        for (int k = 0; k < N; ++k) {
            shaded[t][k] = colours[sources[k][t]];
        }
    }
    for (; rows >= 2; rows -= 2) {
        std::memcpy(dest, shaded[frac >> 16], N);
        std::memcpy(dest + kRowBytes, shaded[(frac + step) >> 16], N);
        dest += 2 * kRowBytes;
        frac += 2 * step;
    }
    if (rows > 0) {
        std::memcpy(dest, shaded[frac >> 16], N);
    }
}

// One strip: a texel read, a colour-table read and a store per row.
void DrawColumn(const uint8_t* source, uint8_t* dest, int32_t rows, uint32_t frac, uint32_t step,
                const uint8_t* colours) {
    for (; rows >= 4; rows -= 4) {
        dest[0] = colours[source[frac >> 16]];
        dest[kRowBytes] = colours[source[(frac + step) >> 16]];
        dest[2 * kRowBytes] = colours[source[(frac + 2 * step) >> 16]];
        dest[3 * kRowBytes] = colours[source[(frac + 3 * step) >> 16]];
        dest += 4 * kRowBytes;
        frac += 4 * step;
    }
    for (; rows > 0; --rows) {
        *dest = colours[source[frac >> 16]];
        dest += kRowBytes;
        frac += step;
    }
}

} // namespace

// The fast drawer starts on a cache line, so that its speed does not shift
// with the size of whatever the linker places before it.
[[gnu::aligned(64)]] void DrawStrips() {
    if (!shadeTablesBuilt) {
        BuildShadeTables();
    }
    // Each column's texture column (null: none) and distance index.
    const uint8_t* sources[kColumns + 1];
    int16_t distances[kColumns];
    int32_t heights[kColumns];
    for (int i = 0; i < kColumns; ++i) {
        distances[i] = kFarthestDistance;
        sources[i] = EntryColumn(columns[i], &distances[i]);
        heights[i] = wallHeight[distances[i]];
    }
    sources[kColumns] = nullptr;
    int i = 0;
    while (i < kColumns) {
        if (sources[i] == nullptr) {
            ++i;
            continue;
        }
        // The run of columns from i whose strips have this height. From distance
        // index 10 on no height is lowered, so one height means one step.
        int32_t count = heights[i];
        int run = 1;
        while (sources[i + run] != nullptr && heights[i + run] == count) {
            ++run;
        }
        const uint32_t step = static_cast<uint32_t>(texStep[distances[i]]);
        const uint8_t* colours = shadeTables[ColumnShade(static_cast<int16_t>(count), darkness)];
        int32_t top = (200 - count) >> 1;
        uint32_t frac = 0;
        if (top < 0) {
            count += 2 * top;
            frac = step * static_cast<uint32_t>(-top);
            top = 0;
        }
        uint8_t* dest = ScreenBuffer + rowOffset[top] + i;
        const int end = i + run;
        for (; end - i >= 8; i += 8, dest += 8) {
            DrawRun<8>(sources + i, dest, count, frac, step, colours);
        }
        for (; end - i >= 4; i += 4, dest += 4) {
            DrawRun<4>(sources + i, dest, count, frac, step, colours);
        }
        for (; end - i >= 2; i += 2, dest += 2) {
            DrawRun<2>(sources + i, dest, count, frac, step, colours);
        }
        for (; i < end; ++i, ++dest) {
            DrawColumn(sources[i], dest, count, frac, step, colours);
        }
    }
}

void DrawStripsPlain() {
    for (int i = 0; i < kColumns; ++i) {
        int16_t d = 0;
        const uint8_t* texture = EntryColumn(columns[i], &d);
        if (texture == nullptr) {
            continue;
        }
        const int32_t step = texStep[d];
        const uint16_t shade = ColumnShade(wallHeight[d], darkness);
        const StripSpan span = SliceSpan(wallHeight[d], step);
        const int16_t h = span.rows;
        int32_t pos = span.pos;
        uint32_t offset = rowOffset[span.top] + static_cast<uint32_t>(i);
        for (int16_t row = 0; row < h; ++row) {
            ScreenBuffer[offset] = ShadeTexel(texture[pos >> 16], shade);
            offset += kRowBytes;
            pos += step;
        }
    }
}

uint8_t ShadeTexel(uint8_t texel, uint16_t shade) {
    // Ramps of one index cannot darken: 31 and 255 take the look-alike ends of longer ramps.
    if (texel == 255) {
        texel = 30;
    } else if (texel == 31) {
        texel = 254;
    }
    uint8_t colour = 2;
    if (texel > shade) {
        const uint8_t v = static_cast<uint8_t>(texel - shade / 3);
        if (v >= 2 && colourRamp[v] == colourRamp[texel]) {
            colour = v;
        }
    }
    return colour;
}

void ResetRenderer() {
    std::memset(columns, 0, sizeof columns);
    shadeTablesBuilt = false;
}
