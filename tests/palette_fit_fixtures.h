// palette_fit_fixtures.h: the pictures the palette fitting is tried on, and
// the digests of one fitting pinned to the bit: the native tests
// (palette_fit_test.cpp) and the page's WebAssembly (web/palette_fit_check.cpp)
// must both give them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/palette_fit.h"

// Red, green (top), blue, cream (bottom).
inline constexpr uint8_t kQuadrants[4][3] = {
    {200, 40, 40}, {40, 160, 60}, {50, 80, 200}, {230, 220, 200}};

// 64 x 64 of the four flat quadrants.
RgbImage Quadrants();
// Like a photograph: a sky from blue to a warm haze, a hillside whose green
// turns brown towards the right, a sun, and two saturated patches (magenta,
// blue), drawn on a 64 x 64 grid scaled to `width` x `height`.
RgbImage Photograph(int width, int height);
// The built-in textures (and the title first, if `title`) as they look in the
// built-in palette.
std::vector<FitPicture> BuiltInPictures(bool title);

// The built-in set with the quadrants as texture 1 and the photograph as
// texture 2, fitted: the SHA-256 of the palette and of every picture's pixels
// converted to it, title first.
struct FitDigests {
    std::string palette;
    std::string pixels;
};
FitDigests PinnedFitDigests();
inline constexpr const char* kPinnedPaletteDigest =
    "ed162ae635aeac4dd54f3423016e4c8fe277f437ddb2753cb79b4cb1e5ab9e26";
inline constexpr const char* kPinnedPixelsDigest =
    "d19449a86bf2abe73dddf9a473e6227cd94c575a9d2a619220aade5c986b2f97";
