// projection.cpp: the tables indexed by distance index and screen row.
#include "render/projection.h"

const int16_t projectionScale = 10000;
int16_t wallHeight[kDistances];
int32_t texStep[kDistances];
uint16_t rowOffset[200];

namespace {
constexpr int16_t kLastDistance = kFarthestDistance; // entry 2048 is never written nor read
constexpr int16_t kMaxHeight = 1024;
constexpr int32_t kTexelsPerColumn = 64 << 16;
} // namespace

void BuildProjection() {
    wallHeight[0] = 0;
    texStep[0] = 0;
    for (int16_t d = 1; d <= kLastDistance; ++d) {
        // Even, so that a slice leaves as many rows above as below.
        const int16_t h = static_cast<int16_t>((projectionScale / d) & 0xFFFE);
        // From the unlowered height: stepping never passes texel 63.
        texStep[d] = kTexelsPerColumn / h;
        wallHeight[d] = h > kMaxHeight ? kMaxHeight : h;
    }
    rowOffset[0] = 0;
    for (int y = 1; y < 200; ++y) {
        rowOffset[y] = static_cast<uint16_t>(rowOffset[y - 1] + 320);
    }
}
