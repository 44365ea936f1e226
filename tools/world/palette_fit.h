// palette_fit.h: a palette made for a data set's own pictures (raywalk-assets
// --fit-palette, the page's workshop), and the colour error of a picture in a
// palette.
//
// The renderer fixes which indices form each of the ten colour ramps and that
// it darkens a texel by moving it down its ramp; the palette gives the ramps
// their colours. A fitted ramp runs from black at its first index to its top
// colour at its last, every entry a darker copy of the top (each 6-bit channel
// in the top's proportion), so a colour keeps its hue as distance dims it and
// its lightness rises strictly along the ramp. The fitting chooses each ramp's
// top colour, and how its entries are spread between black and the top, for
// the colours of the pictures in OKLab, each picture weighing the same (every
// wall texture alike, the title once). Two ramps are held to their roles: the
// floor's grey ramp (0-30) stays a near-neutral grey of middle to high
// lightness, and the ceiling's ramp (192-223) a blue between cyan and violet,
// never grey and never near black at its top, so the walk still has a floor
// below and a sky above. A ramp that no picture's colours come near keeps the
// colours of the palette the pictures came in.
//
// Deterministic to the bit on every machine, the page's WebAssembly included:
// only + - * / and sqrt (which IEEE rounds exactly, with no fused multiply-adds
// in this library), integer weights summed in a fixed order, no library
// function whose last bits differ between C libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/png_reader.h"

// One picture of the set as it should look.
struct FitPicture {
    std::string name; // as bitmaps.def names it
    RgbImage image;   // 64 x 64 for a wall texture, 320 x 200 for the title
    bool texture;     // a wall texture (shaded; never uses 0, 1, 31, 255) or the title
};

// The 768-byte palette (6-bit RGB) fitted to `pictures`, starting from the
// palette they came in (`base768`, whose colours the ramps no picture uses keep).
std::vector<uint8_t> FitPalette(const std::vector<FitPicture>& pictures, const uint8_t* base768);

// How far a picture converted to palette indices lies from what it should look
// like: the mean and the worst OKLab distance of its pixels, and the worst RGB
// distance (8-bit units) between the mean colours of an 8 x 8 block.
struct ColourError {
    double mean = 0;
    double worst = 0;
    double region = 0;
};
ColourError MeasureColourError(const RgbImage& want, const std::vector<uint8_t>& pixels,
                               const uint8_t* palette768);

// A picture converted to a palette lands far from how it should look when the
// mean colour of some 8 x 8 block of it is more than kFarRegion 8-bit RGB
// units off (ColourError::region): a colour of its own gone, or another in
// its place, where fitting the palette to it brings it back. The built-in
// pictures in their palette are within 10; four flat quadrants of red, green,
// blue and cream land 89 off in the built-in palette, 3 in one fitted to them.
inline constexpr double kFarRegion = 48.0;
bool LandsFar(const ColourError& error);

// What a fitting did, for the user: each picture's error before (`before`, in
// the palette `before768`) and after, and which ramps went to which pictures.
std::string DescribeFit(const std::vector<FitPicture>& pictures,
                        const std::vector<std::vector<uint8_t>>& before, const uint8_t* before768,
                        const std::vector<std::vector<uint8_t>>& after, const uint8_t* after768);

// A data set's pictures for a fitting (FitSetPalette): the title first, then
// wall textures 1..16.
struct FitSet {
    std::vector<FitPicture> pictures;         // a picture not `own` gets its image from `pixels`
    std::vector<std::vector<uint8_t>> pixels; // each as it stands in `palette`
    std::vector<bool> own;                    // the user's own picture (dithered when asked)
    std::vector<uint8_t> palette;
};

// What FitSetPalette made: the fitted palette, every picture converted to it
// (in the order of the set's), and DescribeFit's account of it.
struct FittedSet {
    std::vector<uint8_t> palette;
    std::vector<std::vector<uint8_t>> pixels;
    std::string report;
};

// Fits the palette to every picture of `set` (each not its own seen as it
// stands in the set's palette) and converts each to it, the user's own with
// ordered dithering when `dither`: raywalk-assets --fit-palette's work, and
// the page's.
FittedSet FitSetPalette(FitSet set, bool dither);
// Told how far FitSetPalette has got: DONE of TOTAL steps (the moves of the
// rays, then each picture converted). Null: nothing is told.
extern void (*fitProgressHook)(uint64_t done, uint64_t total);
