// renderer.cpp: the column renderer.
//
// DrawStrips draws in the manner of a fast column drawer: everything that
// depends on the column alone (texture column, height, step, start, colour
// table) is found once, and the inner loop is a texel read, a colour-table
// read and a store, stepping 16.16 down the texture and 320 bytes down the
// buffer. DrawStripsPlain applies the per-texel rules as they stand.
#include "render/renderer.h"

#include "main/driver.h"
#include "pictures/bitmaps.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "vga/vga.h"

// clang-format off
const int16_t colourRamp[256] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, // 0-15
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  31, // 16-31
     32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32, // 32-47
     32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32,  32, // 48-63
     64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64, // 64-79
     64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64, // 80-95
     96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96, // 96-111
     96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96, // 112-127
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, // 128-143
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, // 144-159
    160, 160, 160, 160, 160, 160, 160, 160, 160, 160, 160, 160, 160, 160, 160, 160, // 160-175
    176, 176, 176, 176, 176, 176, 176, 176, 176, 176, 176, 176, 176, 176, 176, 176, // 176-191
    192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, // 192-207
    192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, 192, // 208-223
    224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, // 224-239
    240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 255, // 240-255
};
// clang-format on

namespace {

constexpr int16_t kNearest = 10;
constexpr int16_t kFarthest = 2047;
constexpr uint16_t kDarkest = 127; // shade of a slice of height 0
constexpr int kRowBytes = 320;

// One colour table per shade value: the colour each texel is drawn in.
uint8_t shadeTables[kDarkest + 1][256];
bool shadeTablesBuilt = false;

void BuildShadeTables() {
    for (uint16_t shade = 0; shade <= kDarkest; ++shade) {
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
    *distIndex = d < kNearest ? kNearest : d > kFarthest ? kFarthest : d;
    return wallTextures[entry.wall] + kTextureSide * column;
}

// (127 - h) >> darkness for slices up to 127 rows, else 0: an unsigned
// comparison and a logical shift on 16-bit values.
uint16_t ColumnShade(int16_t height) {
    const uint16_t h = static_cast<uint16_t>(height);
    const uint16_t shift = static_cast<uint16_t>(darkness);
    if (h > kDarkest || shift >= 16) {
        return 0;
    }
    return static_cast<uint16_t>(static_cast<uint16_t>(kDarkest - h) >> shift);
}

} // namespace

void DrawColumns() {
    ClearScreenBuffer();
    DrawStrips();
    ShowScreenBuffer();
}

void DrawStrips() {
    if (!shadeTablesBuilt) {
        BuildShadeTables();
    }
    for (int i = 0; i < kColumns; ++i) {
        int16_t d = 0;
        const uint8_t* source = EntryColumn(columns[i], &d);
        if (source == nullptr) {
            continue;
        }
        int32_t count = wallHeight[d];
        const uint32_t step = static_cast<uint32_t>(texStep[d]);
        const uint8_t* colours = shadeTables[ColumnShade(static_cast<int16_t>(count))];
        int32_t top = (200 - count) >> 1;
        uint32_t frac = 0;
        if (top < 0) {
            count += 2 * top;
            frac = step * static_cast<uint32_t>(-top);
            top = 0;
        }
        uint8_t* dest = ScreenBuffer + rowOffset[top] + i;
        for (; count > 0; --count) {
            *dest = colours[source[frac >> 16]];
            dest += kRowBytes;
            frac += step;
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
        int16_t h = wallHeight[d];
        const int32_t step = texStep[d];
        const uint16_t shade = ColumnShade(h);
        const int16_t top = static_cast<int16_t>((200 - h) >> 1);
        int32_t pos = 0;
        uint32_t offset = 0;
        if (top < 0) {
            h = static_cast<int16_t>(h + 2 * top);
            pos = static_cast<int32_t>(static_cast<uint32_t>(step) * static_cast<uint32_t>(-top));
            offset = static_cast<uint32_t>(i);
        } else {
            offset = rowOffset[top] + static_cast<uint32_t>(i);
        }
        for (int16_t row = 0; row < h; ++row) {
            ScreenBuffer[offset] = ShadeTexel(texture[pos >> 16], shade);
            offset += kRowBytes;
            pos += step;
        }
    }
}

uint8_t ShadeTexel(uint8_t texel, uint16_t shade) {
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
    shadeTablesBuilt = false;
}
