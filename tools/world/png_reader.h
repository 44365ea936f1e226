// png_reader.h: PNG pictures in and out of the world-making tools. A PNG is
// read to its samples as the file holds them (DecodePngSamples: libpng
// natively, the page's codecs in the page) and turned into a picture by one
// conversion of its own (png_picture.cpp), the same natively and in the page.
// A PNG's gAMA, cHRM, sRGB and iCCP chunks are ignored: its samples are taken
// as sRGB. Pictures are written natively by libpng, in the page by its codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kPngFileLimit = 16u << 20; // bytes of a PNG read whole

// 8-bit RGB, 3 bytes a pixel, row-major.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// A picture of palette indices with its palette: 8-bit RGB, 3 bytes an entry.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> paletteRgb;
    std::vector<uint8_t> indices; // row-major
};

// The most pixels an indexed PNG is decoded with: the screen's.
inline constexpr uint64_t kIndexedPngMaxPixels = 64000;

// A PNG's samples as the file holds them: no gamma, no colour profile, no
// conversion beyond unpacking (one sample to an element, 1 to 16 bits) and
// putting an interlaced picture's passes together.
struct PngSamples {
    int width = 0;
    int height = 0;
    int colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 0;   // 1, 2, 4, 8 or 16
    // Row-major, the samples of a pixel together (a palette picture's are its
    // indices); empty when the picture was not decoded (see DecodePngSamples).
    std::vector<uint16_t> samples;
    std::vector<uint8_t> paletteRgb;   // the palette, 3 bytes an entry
    std::vector<uint8_t> paletteAlpha; // tRNS: the alphas of the first entries
    bool hasKey = false;               // tRNS of grey or RGB: the colour drawn transparent
    uint16_t key[3] = {};              // grey in key[0]; as the chunk holds it
};

// Decodes a PNG to its samples. A picture of more than `maxPixels` pixels
// comes back with its header's fields alone (size, colour type, bit depth) and
// no samples, read before any pixel is: 0 reads the header. False with the
// reason in `error` for a file that is no PNG or is damaged. Natively through
// libpng, which stops once the last row is in (nothing after it is read); in
// the page through fast-png (web/src/codecs.mjs) on the chunks libpng would
// read, to the end of the file.
bool DecodePngSamples(const uint8_t* data, size_t size, uint64_t maxPixels, PngSamples* samples,
                      std::string* error);
// The picture of a PNG's samples in 8-bit RGB: grey as three equal values
// (1, 2 and 4 bits scaled to 0..255 as v * 255 / (2^bits - 1)), 16-bit
// samples scaled to 8 as libpng's png_set_scale_16 does, a palette's indices
// in its colours, the colour key and the palette's tRNS as transparency, and
// alpha laid over black as (c * a + 127) / 255. False with the reason in
// `error` for an index past the palette or samples that do not fit the header.
bool SamplesToRgb(const PngSamples& samples, RgbImage* image, std::string* error);

enum class IndexedPngResult { kRead, kUnreadable, kNotIndexed };

// Decodes an indexed PNG of 8 bits a pixel (colour type 3): its palette and
// indices as they stand. kNotIndexed for any other kind of PNG, kUnreadable
// for a file that is no PNG or is damaged. A picture of more than
// kIndexedPngMaxPixels comes back with its size and no indices. Through
// DecodePngSamples both ways (png_picture.cpp): nothing after the last row
// is read.
IndexedPngResult DecodeIndexedPng(const uint8_t* data, size_t size, IndexedImage* image);
// The indexed PNG of a picture, 8 bits a pixel, its whole palette, nothing
// else (no time, no text): the same picture always gives the same bytes (not
// the same natively as in the page, whose codecs write it).
std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& image);

// Decodes any PNG (grey, palette, RGB, with or without alpha, 1 to 16 bits,
// interlaced or not) that is `width` x `height` pixels: DecodePngSamples and
// SamplesToRgb, the size checked from the header before any pixel is decoded.
// False with the reason in `error` for a picture of another size or one that
// cannot be read.
bool DecodePng(const uint8_t* data, size_t size, int width, int height, RgbImage* image,
               std::string* error);
// ReadFileLimited and DecodePng, with a message naming the file on failure.
bool ReadPng(const std::string& path, int width, int height, RgbImage* image);
// An 8-bit RGB PNG of the picture, natively (empty if libpng fails).
std::vector<uint8_t> EncodePng(const RgbImage& image);
