// png_reader.h: PNG pictures in and out of the world-making tools, through libpng.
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

enum class IndexedPngResult { kRead, kUnreadable, kNotIndexed };

// Decodes an indexed PNG of 8 bits a pixel (colour type 3): its palette and
// indices as they stand. kNotIndexed for any other kind of PNG, kUnreadable
// for a file that is no PNG or is damaged. A picture of more than
// kIndexedPngMaxPixels comes back with its size and no indices. Natively through libpng, in the
// page through the browser's codecs (the same rules).
IndexedPngResult DecodeIndexedPng(const uint8_t* data, size_t size, IndexedImage* image);
// The indexed PNG of a picture, 8 bits a pixel, its whole palette, nothing
// else (no time, no text): the same picture always gives the same bytes.
std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& image);

// Decodes any PNG libpng reads (grey, palette, RGB, with or without alpha, 1
// to 16 bits, interlaced or not) that is `width` x `height` pixels. Alpha is
// laid over black; 16-bit samples are scaled to 8. False with the reason in
// `error` for a picture of another size or one libpng cannot read.
bool DecodePng(const uint8_t* data, size_t size, int width, int height, RgbImage* image,
               std::string* error);
// ReadFileLimited and DecodePng, with a message naming the file on failure.
bool ReadPng(const std::string& path, int width, int height, RgbImage* image);
// An 8-bit RGB PNG of the picture (empty if libpng fails).
std::vector<uint8_t> EncodePng(const RgbImage& image);
