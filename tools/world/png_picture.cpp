// png_picture.cpp: a PNG's samples as a picture (png_reader.h), the one
// conversion of the native tools and the page: whichever decoder read the
// samples, the same file gives the same RGB.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "world/files.h"
#include "world/png_reader.h"

namespace {

// The samples a pixel of the colour type has, or 0 for no colour type of PNG.
int Channels(int colourType) {
    switch (colourType) {
    case 0:
    case 3:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 0;
    }
}

// The bit depths PNG allows the colour type.
bool DepthAllowed(int colourType, int bitDepth) {
    const bool small = bitDepth == 1 || bitDepth == 2 || bitDepth == 4;
    switch (colourType) {
    case 0:
        return small || bitDepth == 8 || bitDepth == 16;
    case 3:
        return small || bitDepth == 8;
    default:
        return bitDepth == 8 || bitDepth == 16;
    }
}

// A sample of `bits` bits as 8. Below 8 bits, v * 255 / (2^bits - 1) (exact:
// 255 is a multiple of every 2^bits - 1 below it). From 16 bits, libpng's
// png_set_scale_16: the high byte corrected by the low one, which rounds
// v * 255 / 65535 to the nearest but for a few values a half away.
uint8_t To8(unsigned v, int bits) {
    if (bits == 16) {
        const int32_t high = static_cast<int32_t>(v >> 8);
        const int32_t low = static_cast<int32_t>(v & 0xFF);
        return static_cast<uint8_t>(high + (((low - high + 128) * 65535) >> 24));
    }
    if (bits == 8) {
        return static_cast<uint8_t>(v);
    }
    return static_cast<uint8_t>(v * 255 / ((1u << bits) - 1));
}

// Over black, alpha 255 opaque.
uint8_t OverBlack(unsigned colour, unsigned alpha) {
    return static_cast<uint8_t>((colour * alpha + 127) / 255);
}

} // namespace

bool SamplesToRgb(const PngSamples& samples, RgbImage* image, std::string* error) {
    const int channels = Channels(samples.colourType);
    const uint64_t pixels =
        static_cast<uint64_t>(samples.width) * static_cast<uint64_t>(samples.height);
    if (samples.width <= 0 || samples.height <= 0 || channels == 0 ||
        !DepthAllowed(samples.colourType, samples.bitDepth) ||
        samples.samples.size() != pixels * static_cast<uint64_t>(channels)) {
        *error = "the picture's samples do not fit its header";
        return false;
    }
    const int width = samples.width;
    const int bits = samples.bitDepth;
    const size_t entries = samples.paletteRgb.size() / 3;
    if (samples.colourType == 3) {
        // The pixel named is the first past the palette by rows, and from the
        // right within its row.
        for (int y = 0; y < samples.height; ++y) {
            for (int x = width - 1; x >= 0; --x) {
                const unsigned index = samples.samples[static_cast<size_t>(y) * width + x];
                if (index >= entries) {
                    char message[160];
                    std::snprintf(message, sizeof message,
                                  "pixel (%d, %d) is palette entry %u, but the palette has %zu "
                                  "entries",
                                  x, y, index, entries);
                    *error = message;
                    return false;
                }
            }
        }
    }
    // A colour key compares the samples as they stand, with the key cut to
    // the bit depth.
    const unsigned keyMask = bits == 16 ? 0xFFFFu : (1u << bits) - 1;
    image->width = samples.width;
    image->height = samples.height;
    image->rgb.resize(static_cast<size_t>(pixels) * 3);
    for (size_t i = 0; i < pixels; ++i) {
        const uint16_t* s = samples.samples.data() + i * static_cast<size_t>(channels);
        unsigned rgb[3];
        unsigned alpha = 255;
        switch (samples.colourType) {
        case 0:
            rgb[0] = rgb[1] = rgb[2] = To8(s[0], bits);
            if (samples.hasKey && s[0] == (samples.key[0] & keyMask)) {
                alpha = 0;
            }
            break;
        case 2:
            for (int c = 0; c < 3; ++c) {
                rgb[c] = To8(s[c], bits);
            }
            if (samples.hasKey && s[0] == (samples.key[0] & keyMask) &&
                s[1] == (samples.key[1] & keyMask) && s[2] == (samples.key[2] & keyMask)) {
                alpha = 0;
            }
            break;
        case 3:
            for (int c = 0; c < 3; ++c) {
                rgb[c] = samples.paletteRgb[3 * static_cast<size_t>(s[0]) + c];
            }
            if (s[0] < samples.paletteAlpha.size()) {
                alpha = samples.paletteAlpha[s[0]];
            }
            break;
        case 4:
            rgb[0] = rgb[1] = rgb[2] = To8(s[0], bits);
            alpha = To8(s[1], bits);
            break;
        default:
            for (int c = 0; c < 3; ++c) {
                rgb[c] = To8(s[c], bits);
            }
            alpha = To8(s[3], bits);
            break;
        }
        for (int c = 0; c < 3; ++c) {
            image->rgb[3 * i + c] = OverBlack(rgb[c], alpha);
        }
    }
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, int width, int height, RgbImage* image,
               std::string* error) {
    PngSamples samples;
    if (!DecodePngSamples(data, size, 0, &samples, error)) {
        return false;
    }
    if (samples.width != width || samples.height != height) {
        *error = "the picture is " + std::to_string(samples.width) + " x " +
                 std::to_string(samples.height) + " pixels, not " + std::to_string(width) + " x " +
                 std::to_string(height);
        return false;
    }
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return DecodePngSamples(data, size, pixels, &samples, error) &&
           SamplesToRgb(samples, image, error);
}

bool ReadPng(const std::string& path, int width, int height, RgbImage* image) {
    std::string bytes;
    if (!ReadFileLimited(path, kPngFileLimit, &bytes)) {
        return false;
    }
    std::string error;
    if (!DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), width, height,
                   image, &error)) {
        std::fprintf(stderr, "%s: '%s': %s\n", ToolName().c_str(), path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Both ways through DecodePngSamples, which reads nothing after the last
// row; the kind is known from the header, before any pixel is decoded.
IndexedPngResult DecodeIndexedPng(const uint8_t* data, size_t size, IndexedImage* image) {
    PngSamples samples;
    std::string error;
    if (!DecodePngSamples(data, size, 0, &samples, &error)) {
        return IndexedPngResult::kUnreadable;
    }
    if (samples.colourType != 3 || samples.bitDepth != 8) {
        return IndexedPngResult::kNotIndexed;
    }
    if (!DecodePngSamples(data, size, kIndexedPngMaxPixels, &samples, &error)) {
        return IndexedPngResult::kUnreadable;
    }
    image->width = samples.width;
    image->height = samples.height;
    image->paletteRgb = std::move(samples.paletteRgb);
    image->indices.resize(samples.samples.size());
    std::transform(samples.samples.begin(), samples.samples.end(), image->indices.begin(),
                   [](uint16_t index) { return static_cast<uint8_t>(index); });
    return IndexedPngResult::kRead;
}
