// png_reader.cpp: decoding and encoding PNG with libpng. Decoding is libpng's
// progressive reader, fed the file piece by piece until the picture is
// complete. Every libpng error comes back through the error function, which
// longjmps to the setjmp of the call; nothing with a destructor is made
// between the two.
#include "world/png_reader.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "world/files.h"

namespace {

// What the progressive reader's callbacks work on: the picture asked for, its
// rows, and how far the reading got.
struct PngDecode {
    int width;
    int height;
    bool indexed;    // a palette picture, read as its indices
    int finalPass;   // the pass whose last row completes the picture
    bool complete;   // that row has come
    png_bytep* rows; // height rows of width RGBA pixels
    char message[160];
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(decode->message, sizeof decode->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The header is in: the size checked, and the reading set up.
void OnInfo(png_structp png, png_infop info) {
    auto* decode = static_cast<PngDecode*>(png_get_progressive_ptr(png));
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (w != static_cast<png_uint_32>(decode->width) ||
        h != static_cast<png_uint_32>(decode->height)) {
        std::snprintf(decode->message, sizeof decode->message,
                      "the picture is %u x %u pixels, not %d x %d", static_cast<unsigned>(w),
                      static_cast<unsigned>(h), decode->width, decode->height);
        png_longjmp(png, 1);
    }
    // A palette picture is read as its indices, each checked against the
    // palette, and expanded here; every other kind libpng expands to RGBA.
    decode->indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (decode->indexed) {
        png_set_packing(png);
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    decode->finalPass = png_set_interlace_handling(png) - 1;
    png_read_update_info(png, info);
    const size_t sampleBytes = decode->indexed ? 1 : 4;
    if (png_get_rowbytes(png, info) != static_cast<size_t>(decode->width) * sampleBytes) {
        png_error(png, "the picture's samples cannot be read as RGBA");
    }
}

// A row of a pass (or none, for a row the pass does not hold): the picture is
// complete with the last row of the last pass.
void OnRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    auto* decode = static_cast<PngDecode*>(png_get_progressive_ptr(png));
    if (decode->complete || number >= static_cast<png_uint_32>(decode->height)) {
        return;
    }
    png_progressive_combine_row(png, decode->rows[number], row);
    decode->complete =
        pass == decode->finalPass && number == static_cast<png_uint_32>(decode->height) - 1;
}

// Palette indices to RGBA, each row from the right so that an index is read
// before its pixel covers it. False (with the message) for an index past the
// palette.
bool ExpandIndices(png_structp png, png_infop info, PngDecode* decode) {
    png_colorp colours = nullptr;
    int colourCount = 0;
    png_get_PLTE(png, info, &colours, &colourCount);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
    for (int y = 0; y < decode->height; ++y) {
        png_bytep row = decode->rows[y];
        for (int x = decode->width - 1; x >= 0; --x) {
            const int index = row[x];
            if (index >= colourCount) {
                std::snprintf(decode->message, sizeof decode->message,
                              "pixel (%d, %d) is palette entry %d, but the palette has %d entries",
                              x, y, index, colourCount);
                return false;
            }
            png_bytep out = row + 4 * static_cast<size_t>(x);
            out[0] = colours[index].red;
            out[1] = colours[index].green;
            out[2] = colours[index].blue;
            out[3] = index < alphaCount ? alphas[index] : 0xFF;
        }
    }
    return true;
}

void OnWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void OnFlush(png_structp) {}

// An indexed PNG read whole from memory (DecodeIndexedPng), for its palette
// and indices as they stand.
struct IndexedSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

[[noreturn]] void OnIndexedError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnIndexedRead(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<IndexedSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) {
        png_error(png, "the file ends before the picture does");
    }
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// The file is handed to libpng in pieces of this size, and no more once the
// picture is complete: data that runs on past the last row, and the chunks
// after it, are never read.
constexpr size_t kPiece = 64u << 10;

} // namespace

bool DecodePng(const uint8_t* data, size_t size, int width, int height, RgbImage* image,
               std::string* error) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        *error = "not a PNG file";
        return false;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<size_t>(y)] = rgba.data() + static_cast<size_t>(y) * width * 4;
    }
    PngDecode decode{width, height, false, 0, false, rows.data(), "out of memory"};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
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
    if (decode.indexed && !ExpandIndices(png, info, &decode)) {
        png_longjmp(png, 1);
    }
    png_destroy_read_struct(&png, &info, nullptr);

    image->width = width;
    image->height = height;
    image->rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        const unsigned alpha = rgba[4 * i + 3];
        for (int c = 0; c < 3; ++c) {
            image->rgb[3 * i + c] = static_cast<uint8_t>((rgba[4 * i + c] * alpha + 127) / 255);
        }
    }
    return true;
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

std::vector<uint8_t> EncodePng(const RgbImage& image) {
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

IndexedPngResult DecodeIndexedPng(const uint8_t* data, size_t size, IndexedImage* image) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return IndexedPngResult::kUnreadable;
    }
    IndexedSource source{data, size, 0};
    std::vector<png_bytep> rows;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnIndexedError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return IndexedPngResult::kUnreadable;
    }
    // Set before a longjmp, read after it.
    volatile IndexedPngResult result = IndexedPngResult::kUnreadable;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return result;
    }
    png_set_read_fn(png, &source, OnIndexedRead);
    png_read_info(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8 ||
        png_get_PLTE(png, info, &palette, &entries) != PNG_INFO_PLTE) {
        result = IndexedPngResult::kNotIndexed;
        png_longjmp(png, 1);
    }
    image->width = static_cast<int>(png_get_image_width(png, info));
    image->height = static_cast<int>(png_get_image_height(png, info));
    image->paletteRgb.clear();
    for (int i = 0; i < entries; ++i) {
        image->paletteRgb.insert(image->paletteRgb.end(),
                                 {palette[i].red, palette[i].green, palette[i].blue});
    }
    // No picture of a data set has more pixels than the screen: a larger one
    // is not decoded (its size is all the caller needs to refuse it).
    if (static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height) >
        kIndexedPngMaxPixels) {
        image->indices.clear();
        png_destroy_read_struct(&png, &info, nullptr);
        return IndexedPngResult::kRead;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const auto width = static_cast<size_t>(image->width);
    image->indices.assign(width * static_cast<size_t>(image->height), 0);
    rows.resize(static_cast<size_t>(image->height));
    for (size_t y = 0; y < rows.size(); ++y) {
        rows[y] = image->indices.data() + y * width;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return IndexedPngResult::kRead;
}

std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& image) {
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
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(image.paletteRgb.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {image.paletteRgb[3 * i], image.paletteRgb[3 * i + 1],
                      image.paletteRgb[3 * i + 2]};
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.indices.data() + static_cast<size_t>(y) * image.width);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
