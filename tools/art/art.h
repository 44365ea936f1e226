// art.h: the data set's pictures made in memory: the palette, the wall
// textures and the title picture, with the integer noise and the bitmap font
// they are drawn with. WritePictures (world/pictures.cpp) encodes them into files;
// the tests and previews call the makers directly.
#pragma once

#include <cstdint>
#include <vector>

#include "pictures/bitmaps.h"
#include "render/renderer.h"

// ---------------------------------------------------------------- palette
// The renderer's colour ramps, each with the material it is drawn for. Within
// each ramp entry 0 is near black and the last entry the brightest.
using Ramp = ColourRampSpan;
inline constexpr Ramp kGreyRamp = kColourRamps[0];   // floor and neutral greys: iron
inline constexpr Ramp kMossRamp = kColourRamps[2];   // greens: moss, hedge
inline constexpr Ramp kBrickRamp = kColourRamps[3];  // reds: brick, cloth
inline constexpr Ramp kWoodRamp = kColourRamps[4];   // browns: wood; its top is sandstone
inline constexpr Ramp kStoneRamp = kColourRamps[5];  // warm stone grey; its top is marble
inline constexpr Ramp kGoldRamp = kColourRamps[6];   // gold
inline constexpr Ramp kAmberRamp = kColourRamps[7];  // amber: lamps, book spines
inline constexpr Ramp kSteelRamp = kColourRamps[8];  // blue steel; also the ceiling
inline constexpr Ramp kVioletRamp = kColourRamps[9]; // violet: cloth, book spines
inline constexpr Ramp kGlowRamp = kColourRamps[10];  // cyan-green light of screens

// 768 bytes: 256 entries of 6-bit red, green, blue. Made by WritePictures and the tests.
std::vector<uint8_t> MakePalette();

// ---------------------------------------------------------------- textures
inline constexpr int kTexSide = kTextureSide;
inline constexpr int kTexBytes = kTexSide * kTexSide;

// One wall texture: its wall number, its base name as bitmaps.def lists it,
// and what draws it (64 x 64, row-major: byte 64 * y + x, row 0 at the top).
struct TextureArt {
    int wall;
    const char* name;
    std::vector<uint8_t> (*make)();
};
// Walls 1..16 in order.
extern const TextureArt kTextureArt[kWallTextures];

// The texture of wall `wall` (1..16); a near-black one for any other number.
std::vector<uint8_t> MakeTexture(int wall);
// The base name of wall `wall`'s texture (1..16), "" for any other number.
const char* TextureName(int wall);

// ---------------------------------------------------------------- title
inline constexpr int kTitleWidth = 320;
inline constexpr int kTitleHeight = 200;

// The 320 x 200 title picture, row-major, in the palette's colours.
std::vector<uint8_t> MakeTitle();

// ---------------------------------------------------------------- drawing aids
// Integer hash noise, identical on every platform. All noise functions tile:
// the lattice wraps at `period` cells, and one period spans `span` pixels.
uint32_t ArtHash(uint32_t x, uint32_t y, uint32_t seed);
// 0..1 from a hash.
double ArtUnit(uint32_t x, uint32_t y, uint32_t seed);
// Smooth value noise in 0..1 at pixel (x, y); `period` lattice cells across `span` pixels.
double ValueNoise(double x, double y, int period, int span, uint32_t seed);
// The same with `periodX` cells across and `periodY` down: streaks and strata.
double StretchedNoise(double x, double y, int periodX, int periodY, int span, uint32_t seed);
// Sum of `octaves` value noises, each with twice the cells and half the weight; 0..1.
double FractalNoise(double x, double y, int period, int span, int octaves, uint32_t seed);

// The palette index at position t (0 dark .. 1 bright) of a ramp; indices that
// the renderer replaces (0, 1) are never returned.
uint8_t RampIndex(Ramp ramp, double t);

// 8 x 8 glyph of a printable ASCII character: row r is byte r, bit 7 the leftmost pixel.
const uint8_t* Glyph(char c);
