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
