// png_file.cpp: frames as PNG files (libpng), for the native backends:
// raywalk-replay's --png and the window's F12. The browser saves its canvas.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

bool WriteFramePng(const char* path, bool scaled) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot write '%s': %s\n", programName,
                     PrintableText(path).c_str(), std::strerror(errno));
        return false;
    }
    // libpng's errors come back here without a message of its own; the reason
    // is then the failed write's errno, or libpng's text.
    static const char* pngReason = nullptr;
    pngReason = nullptr;
    errno = 0;
    const auto onError = [](png_structp failed, png_const_charp message) {
        pngReason = message;
        png_longjmp(failed, 1);
    };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError,
                                              [](png_structp, png_const_charp) {});
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // The partial file goes: only a whole frame is left behind.
    const auto fail = [&](int error) {
        std::remove(path);
        std::fprintf(stderr, "%s: cannot write '%s': %s\n", programName,
                     PrintableText(path).c_str(),
                     error != 0             ? std::strerror(error)
                     : pngReason != nullptr ? pngReason
                                            : "out of memory");
        return false;
    };
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        const int error = errno;
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return fail(error);
    }
    png_init_io(png, file);
    // Scaled, each frame pixel is a block 5 wide and 6 tall: the 4:3 shape.
    const int wide = scaled ? kScaledBlockWidth : 1;
    const int tall = scaled ? kScaledBlockHeight : 1;
    png_set_IHDR(png, info, static_cast<png_uint_32>(kScreenWidth * wide),
                 static_cast<png_uint_32>(kScreenHeight * tall), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    static uint8_t row[kScreenWidth * kScaledBlockWidth * 3];
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth * wide; ++x) {
            const uint8_t* entry = &vgaDac[3 * vgaFrame[y * kScreenWidth + x / wide]];
            for (int c = 0; c < 3; ++c) {
                row[3 * x + c] = DacTo8Bit(entry[c]);
            }
        }
        for (int repeat = 0; repeat < tall; ++repeat) {
            png_write_row(png, row);
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && flushed) {
        error = errno;
    } else if (flushed) {
        return true;
    }
    return fail(error);
}
