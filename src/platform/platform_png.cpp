// platform_png.cpp: frames as PNG files (libpng), for the native backends:
// raywalk-replay's --png and the window's F12. The browser saves its canvas.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

// Writes the current frame to a PNG by looking up each pixel's palette index in the DAC and
// handing libpng one RGB row at a time. libpng reports errors by jumping back to the setjmp, which
// releases everything and returns false.
bool WriteFramePng(const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "raywalk: cannot write '%s': %s\n", path, std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Reached again by longjmp if a later libpng call fails. png and info are not changed after
    // setjmp, so their values still hold here.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "raywalk: cannot write '%s'\n", path);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    static uint8_t row[kScreenWidth * 3];
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint8_t* entry = &vgaDac[3 * vgaFrame[y * kScreenWidth + x]];
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = entry[c] & 63;
                row[3 * x + c] = static_cast<uint8_t>((v << 2) | (v >> 4));
            }
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at fclose, so its result decides success.
    return std::fclose(file) == 0;
}
