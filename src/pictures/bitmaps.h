// bitmaps.h: the bitmap set named by bitmaps.def.
//
// The palette, the title picture and the 16 wall textures, each texture
// transposed into column order for the renderer.
#pragma once

#include <cstdint>

#include "pictures/pcx.h"

inline constexpr const char* kBitmapsFile = "bitmaps.def";
inline constexpr int kWallTextures = 16;
inline constexpr int kTextureSide = 64;

// Entries 1..16: 4096 bytes each, byte 64 * x + y the texel of column x, row y.
extern uint8_t* wallTextures[kWallTextures + 1];
extern PcxImage pcxImage; // the record every picture is loaded through

// Palette, title picture for 1.5 s, 16 textures; ends the program on failure.
// A definition file that names fewer than 18 files uses the last name read
// for each missing one; what follows the 18th name is ignored. Called once by
// StartUp with "bitmaps.def".
void LoadBitmaps(const char* defName);
// Reads up to 1024 bytes of a palette file; ends the program if it cannot be
// opened or holds fewer than the 768 bytes of 256 entries. Called by LoadBitmaps.
void LoadPalette(const char* fileName, uint8_t* buffer);
// Rows to columns in place: 1, or 0 when no temporary block can be had.
int16_t TransposeBitmap(uint8_t* bitmap, int16_t width, int16_t height);
// Forgets the textures (pointers to null) without freeing. Called by tests.
void ResetBitmaps();
