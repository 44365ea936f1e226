// art_palette.cpp: the palette. Every ramp runs from near black at its first
// index to its material's brightest tone at its last, so that the renderer's
// darkening (a texel moved down its ramp) dims a colour without changing it,
// and what leaves a ramp lands on index 2, near black like every ramp's foot.
#include <cmath>

#include "art/art.h"

namespace {

struct RampColours {
    Ramp ramp;
    double dark[3];   // 8-bit colour at the first index
    double bright[3]; // 8-bit colour at the last index
    double curve;     // > 1 keeps the lower part darker
};

// The floor walks 0, 2, ... 14 as darkness steps up; the ceiling 192 .. 220.
const RampColours kRamps[] = {
    {kGreyRamp, {0, 0, 0}, {196, 202, 210}, 1.1},   {kMossRamp, {4, 8, 4}, {170, 214, 96}, 1.2},
    {kBrickRamp, {8, 4, 4}, {236, 128, 92}, 1.2},   {kWoodRamp, {8, 5, 3}, {236, 190, 128}, 1.2},
    {kStoneRamp, {6, 6, 6}, {236, 228, 212}, 1.2},  {kGoldRamp, {8, 6, 2}, {255, 226, 110}, 1.1},
    {kAmberRamp, {8, 5, 2}, {255, 178, 72}, 1.1},   {kSteelRamp, {4, 5, 10}, {150, 172, 212}, 1.3},
    {kVioletRamp, {6, 3, 8}, {196, 132, 232}, 1.1}, {kGlowRamp, {2, 8, 8}, {150, 255, 220}, 1.1},
};

uint8_t SixBit(double v) {
    const int q = static_cast<int>(std::floor(v * 63.0 / 255.0 + 0.5));
    return static_cast<uint8_t>(q < 0 ? 0 : (q > 63 ? 63 : q));
}

// t^curve for t in 0..1 with curve in 1..2, by exp/log-free means: a blend of
// t and t*t, which is monotonic and exact across platforms.
double Shape(double t, double curve) {
    const double w = curve - 1.0;
    return (1.0 - w) * t + w * t * t;
}

} // namespace

std::vector<uint8_t> MakePalette() {
    std::vector<uint8_t> palette(768, 0);
    for (const RampColours& r : kRamps) {
        for (int k = 0; k < r.ramp.length; ++k) {
            // The grey ramp rises from index 2, the colour of whatever darkening
            // pushes out of a ramp; 0 and 1 stay darker still.
            const int foot = r.ramp.first == 0 ? 2 : 0;
            const double t = k <= foot ? 0.035 * k / 2.0
                                       : 0.035 + 0.965 * (k - foot) / (r.ramp.length - 1 - foot);
            const double s = Shape(t, r.curve);
            for (int c = 0; c < 3; ++c) {
                palette[3 * (r.ramp.first + k) + c] =
                    SixBit(r.dark[c] + (r.bright[c] - r.dark[c]) * s);
            }
        }
    }
    // 31 and 255 are single-entry ramps that the renderer draws as 254 and 30.
    for (int c = 0; c < 3; ++c) {
        palette[3 * 31 + c] = palette[3 * 254 + c];
        palette[3 * 255 + c] = palette[3 * 30 + c];
    }
    return palette;
}
