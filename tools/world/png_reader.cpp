// png_reader.cpp: decoding and encoding PNG with libpng. Every libpng error comes
// back through the error function, which longjmps to the setjmp of the call;
// nothing with a destructor is made between the two.
#include "world/png_reader.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "world/files.h"

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
    char message[160];
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) {
        png_error(png, "the file ends before the picture does");
    }
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

void OnWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void OnFlush(png_structp) {}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, int width, int height, RgbImage* image,
               std::string* error) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        *error = "not a PNG file";
        return false;
    }
    PngSource source{data, size, 0, "out of memory"};
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        *error = source.message;
        return false;
    }
    png_set_read_fn(png, &source, OnRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height)) {
        std::snprintf(source.message, sizeof source.message,
                      "the picture is %u x %u pixels, not %d x %d", static_cast<unsigned>(w),
                      static_cast<unsigned>(h), width, height);
        png_longjmp(png, 1);
    }
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        png_error(png, "the picture's samples cannot be read as RGBA");
    }
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<size_t>(y)] = rgba.data() + static_cast<size_t>(y) * width * 4;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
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
