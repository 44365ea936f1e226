// png_reader.cpp: PNG with libpng, natively: a PNG's samples as the file
// holds them, indexed PNGs read and written whole, and RGB PNGs written.
// Samples are read by libpng's progressive reader, fed the file piece by piece
// until the picture is complete. Every libpng error comes back through the
// error function, which longjmps to the setjmp of the call; nothing with a
// destructor is made between the two.
#include "world/png_reader.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// What the progressive reader's callbacks work on: the samples being read,
// the rows as libpng gives them, and how far the reading got.
struct PngDecode {
    uint64_t maxPixels;
    PngSamples* samples;
    std::vector<uint8_t>* rows; // height rows of rowBytes bytes
    size_t rowBytes;
    bool headerOnly; // the picture has more than maxPixels pixels
    int finalPass;   // the pass whose last row completes the picture
    bool complete;   // that row has come
    char message[160];
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(decode->message, sizeof decode->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// A palette picture's palette, its tRNS alphas (255 past the chunk's) and a
// colour key.
void TakeColours(png_structp png, png_infop info, PngSamples* samples) {
    png_colorp colours = nullptr;
    int colourCount = 0;
    if (samples->colourType == PNG_COLOR_TYPE_PALETTE) {
        png_get_PLTE(png, info, &colours, &colourCount);
    }
    for (int i = 0; i < colourCount; ++i) {
        samples->paletteRgb.insert(samples->paletteRgb.end(),
                                   {colours[i].red, colours[i].green, colours[i].blue});
    }
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p key = nullptr;
    if (png_get_tRNS(png, info, &alphas, &alphaCount, &key) == 0) {
        return;
    }
    if (samples->colourType == PNG_COLOR_TYPE_PALETTE) {
        samples->paletteAlpha.assign(static_cast<size_t>(colourCount), 0xFF);
        for (int i = 0; i < alphaCount && i < colourCount; ++i) {
            samples->paletteAlpha[static_cast<size_t>(i)] = alphas[i];
        }
    } else if (key != nullptr && (samples->colourType == PNG_COLOR_TYPE_GRAY ||
                                  samples->colourType == PNG_COLOR_TYPE_RGB)) {
        samples->hasKey = true;
        if (samples->colourType == PNG_COLOR_TYPE_GRAY) {
            samples->key[0] = key->gray;
        } else {
            samples->key[0] = key->red;
            samples->key[1] = key->green;
            samples->key[2] = key->blue;
        }
    }
}

// The header and the chunks before the pixels are in: the reading set up, or
// ended here for a picture of more than maxPixels pixels.
void OnInfo(png_structp png, png_infop info) {
    auto* decode = static_cast<PngDecode*>(png_get_progressive_ptr(png));
    PngSamples* samples = decode->samples;
    samples->width = static_cast<int>(png_get_image_width(png, info));
    samples->height = static_cast<int>(png_get_image_height(png, info));
    samples->colourType = png_get_color_type(png, info);
    samples->bitDepth = png_get_bit_depth(png, info);
    const uint64_t pixels =
        static_cast<uint64_t>(samples->width) * static_cast<uint64_t>(samples->height);
    if (pixels > decode->maxPixels) {
        decode->headerOnly = true;
        png_longjmp(png, 1);
    }
    png_set_packing(png);
    decode->finalPass = png_set_interlace_handling(png) - 1;
    png_read_update_info(png, info);
    decode->rowBytes = png_get_rowbytes(png, info);
    const size_t sampleBytes = samples->bitDepth == 16 ? 2 : 1;
    if (decode->rowBytes !=
        static_cast<size_t>(samples->width) * png_get_channels(png, info) * sampleBytes) {
        png_error(png, "the picture's samples cannot be read one by one");
    }
    bool made = true;
    try {
        TakeColours(png, info, samples);
        decode->rows->assign(decode->rowBytes * static_cast<size_t>(samples->height), 0);
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        png_error(png, "out of memory");
    }
}

// A row of a pass (or none, for a row the pass does not hold): the picture is
// complete with the last row of the last pass.
void OnRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    auto* decode = static_cast<PngDecode*>(png_get_progressive_ptr(png));
    const auto height = static_cast<png_uint_32>(decode->samples->height);
    if (decode->complete || number >= height) {
        return;
    }
    png_progressive_combine_row(png, decode->rows->data() + number * decode->rowBytes, row);
    decode->complete = pass == decode->finalPass && number == height - 1;
}

void OnWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void OnFlush(png_structp) {}

// A PNG of 8-bit rows, RGB or of palette indices (with `palette`), nothing
// else, at zlib's compression `level`: empty if libpng fails.
std::vector<uint8_t> WritePng(int width, int height, int colourType,
                              const std::vector<png_color>& palette, const uint8_t* pixels,
                              int level) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, OnWrite, OnFlush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * (colourType == PNG_COLOR_TYPE_RGB ? 3 : 1);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + static_cast<size_t>(y) * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The file is handed to libpng in pieces of this size, and no more once the
// picture is complete: data that runs on past the last row, and the chunks
// after it, are never read.
constexpr size_t kPiece = 64u << 10;

} // namespace

bool DecodePngSamples(const uint8_t* data, size_t size, uint64_t maxPixels, PngSamples* samples,
                      std::string* error) {
    *samples = PngSamples{};
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        *error = "not a PNG file";
        return false;
    }
    std::vector<uint8_t> rows;
    PngDecode decode{maxPixels, samples, &rows, 0, false, 0, false, "out of memory"};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (decode.headerOnly) {
            return true;
        }
        *error = decode.message;
        return false;
    }
    png_set_progressive_read_fn(png, &decode, OnInfo, OnRow, nullptr);
    for (size_t at = 0; at < size && !decode.complete; at += kPiece) {
        png_process_data(png, info, const_cast<png_bytep>(data + at),
                         size - at < kPiece ? size - at : kPiece);
    }
    if (!decode.complete) {
        png_error(png, "the file ends before the picture does");
    }
    png_destroy_read_struct(&png, &info, nullptr);

    if (samples->bitDepth == 16) {
        samples->samples.resize(rows.size() / 2);
        for (size_t i = 0; i < samples->samples.size(); ++i) {
            samples->samples[i] = static_cast<uint16_t>(rows[2 * i] << 8 | rows[2 * i + 1]);
        }
    } else {
        samples->samples.assign(rows.begin(), rows.end());
    }
    return true;
}

std::vector<uint8_t> EncodePng(const RgbImage& image) {
    return WritePng(image.width, image.height, PNG_COLOR_TYPE_RGB, {}, image.rgb.data(),
                    Z_DEFAULT_COMPRESSION);
}


std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& image) {
    std::vector<png_color> palette(image.paletteRgb.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {image.paletteRgb[3 * i], image.paletteRgb[3 * i + 1],
                      image.paletteRgb[3 * i + 2]};
    }
    return WritePng(image.width, image.height, PNG_COLOR_TYPE_PALETTE, palette,
                    image.indices.data(), 9);
}
