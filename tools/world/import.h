// import.h: pictures of the user's own turned into palette indices.
//
// Each pixel becomes the nearest palette colour in OKLab, a perceptual colour
// space, among the indices it may use: for a wall texture those that the
// renderer draws as themselves and darkens within their own ramp (never 0, 1,
// 31 or 255, which it draws as other colours); for the title every index.
// Ordered dithering (an 8 x 8 Bayer matrix, which tiles a 64 x 64 texture
// seamlessly) mixes neighbouring colours where a tone falls between two.
#pragma once

#include <cstdint>
#include <vector>

#include "world/png_reader.h"

struct Oklab {
    double l, a, b;
};

// The cube root of x (|x| < 2^1000), the same to the bit on every machine:
// + - * / only, where the C libraries' cbrt differ in the last place.
double CubeRoot(double x);
// An 8-bit sRGB colour in OKLab, the same to the bit on every machine.
Oklab ToOklab(const uint8_t rgb[3]);
// The 8-bit colour of palette entry `index` of a 768-byte 6-bit palette.
void PaletteRgb(const uint8_t* palette768, int index, uint8_t rgb[3]);
// A picture of palette indices (row-major) in the palette's colours.
RgbImage InPalette(const std::vector<uint8_t>& pixels, int width, int height,
                   const uint8_t* palette768);
// The indices a wall texture may use, taken from the renderer's shading.
std::vector<uint8_t> TextureIndices();
// All 256 indices: the title is shown as it is, never shaded.
std::vector<uint8_t> AllIndices();
// The picture's pixels as palette indices, row-major.
std::vector<uint8_t> ImportPicture(const RgbImage& image, const uint8_t* palette768,
                                   const std::vector<uint8_t>& indices, bool dither);
