// icon.cpp: raywalk-icon, the desktop icon drawn from the title picture: the
// gold initial of the name on its stone wall, a square cut of the title
// scaled up without smoothing.
//
//   raywalk-icon OUT.png SIZE    (SIZE a multiple of 48, 48 to 384)
//
// Run by the build; the icon is not part of the data set.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/art.h"

namespace {

// The square of the title around the initial: the name starts at (20, 14) in
// 5 x 5 blocks of the 8 x 8 font, and this square holds its lower-case r with
// the outline and shadow, short of the next letter.
constexpr int kCutSide = 48;
constexpr int kCutX = 10;
constexpr int kCutY = 12;

} // namespace

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[2]) : 0;
    if (size < kCutSide || size > 8 * kCutSide || size % kCutSide != 0) {
        std::fprintf(stderr, "usage: raywalk-icon OUT.png SIZE (a multiple of 48, 48 to 384)\n");
        return 2;
    }
    const std::vector<uint8_t> title = MakeTitle();
    const std::vector<uint8_t> palette = MakePalette();
    const int scale = size / kCutSide;
    std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t index =
                title[static_cast<size_t>(kCutY + y / scale) * kTitleWidth + kCutX + x / scale];
            for (int c = 0; c < 3; ++c) {
                const int v = palette[3 * index + c] & 63;
                rgb[(static_cast<size_t>(y) * size + x) * 3 + c] =
                    static_cast<uint8_t>((v << 2) | (v >> 4));
            }
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, argv[1], 0, rgb.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "raywalk-icon: cannot write '%s': %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
