// icon.cpp: raywalk-icon, the desktop icon drawn from the title picture: the
// gold initial of the name on its stone wall, a square cut of the title
// scaled up without smoothing.
//
//   raywalk-icon OUT.png SIZE    (SIZE a multiple of 48, 48 to 384)
//
// Run by the build; the icon is not part of the data set.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "art/art.h"
#include "world/files.h"
#include "world/import.h"
#include "world/png_reader.h"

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
    SetToolName("raywalk-icon");
    const std::vector<uint8_t> title = MakeTitle();
    const std::vector<uint8_t> palette = MakePalette();
    const int scale = size / kCutSide;
    RgbImage image;
    image.width = size;
    image.height = size;
    image.rgb.resize(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t index =
                title[static_cast<size_t>(kCutY + y / scale) * kTitleWidth + kCutX + x / scale];
            PaletteRgb(palette.data(), index, &image.rgb[(static_cast<size_t>(y) * size + x) * 3]);
        }
    }
    return WriteFileBytes(argv[1], EncodePng(image)) ? 0 : 1;
}
