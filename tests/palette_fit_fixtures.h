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
    "410bcc56dc34e815c51186d79e6c6e617ec38a61fe7148477abf694305afce7d";
inline constexpr const char* kPinnedPixelsDigest =
    "87e76fc4bd828a7255be2ea9ed14bbf8eecd59d317a38f5a8962ba6dc58573ed";
