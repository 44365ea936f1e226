// palette_fit_fixtures.cpp: the fitting's test pictures and pinned digests.
#include "palette_fit_fixtures.h"

#include <algorithm>
#include <cmath>

#include "art/art.h"
#include "common/sha256.h"
#include "world/import.h"

// Draws two RGB pictures by formula, gathers the generated art as seen through the built-in
// palette, and digests one fitting over a mix of them. PinnedFitDigests takes BuiltInPictures with
// the title, replaces two textures by the drawn pictures, fits a palette, converts the whole set
// to it and hashes both results. The order of the set and each drawn byte feed into those digests,
// so a changed constant or a reordered picture changes them.
RgbImage Quadrants() {
    RgbImage image{64, 64, {}};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Row half times two plus column half: x = 40, y = 10 gives entry 1, the top right.
            const uint8_t* c = kQuadrants[(y / 32) * 2 + x / 32];
            image.rgb.insert(image.rgb.end(), c, c + 3);
        }
    }
    return image;
}

RgbImage Photograph(int width, int height) {
    RgbImage image{width, height, {}};
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const double x = px * 64.0 / width, y = py * 64.0 / height;
            double r, g, b;
            if (y < 24) {
                const double t = y / 23.0;
                r = 70 + 150 * t;
                g = 120 + 60 * t;
                b = 220 - 40 * t;
            } else {
                const double t = (y - 24) / 39.0;
                r = 60 + 40 * t + x;
                g = 120 - 50 * t;
                b = 40;
            }
            if ((x - 48) * (x - 48) + (y - 12) * (y - 12) < 40) {
                r = 255, g = 210, b = 40;
            }
            if (x > 6 && x < 18 && y > 36 && y < 50) {
                r = 220, g = 30, b = 120;
            }
            if (x > 24 && x < 34 && y > 44 && y < 58) {
                r = 20, g = 60, b = 230;
            }
            for (const double v : {r, g, b}) {
                // Rounds to nearest. Only the upper end is capped, as no formula here goes below
                // 20.
                image.rgb.push_back(static_cast<uint8_t>(std::floor(std::min(255.0, v) + 0.5)));
            }
        }
    }
    return image;
}

std::vector<FitPicture> BuiltInPictures(bool title) {
    const std::vector<uint8_t> palette = MakePalette();
    std::vector<FitPicture> pictures;
    if (title) {
        pictures.push_back(
            {"title", InPalette(MakeTitle(), kTitleWidth, kTitleHeight, palette.data()), false});
    }
    // Textures count from 1, so with the title in front texture n sits at index n; without it, at
    // n - 1.
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        pictures.push_back({TextureName(wall),
                            InPalette(MakeTexture(wall), kTexSide, kTexSide, palette.data()),
                            true});
    }
    return pictures;
}

FitDigests PinnedFitDigests() {
    std::vector<FitPicture> set = BuiltInPictures(true);
    // Relies on the title being at 0: these slots are textures 1 and 2.
    set[1] = {"quad", Quadrants(), true};
    set[2] = {"photo", Photograph(64, 64), true};
    const std::vector<uint8_t> palette = FitPalette(set, MakePalette().data());
    std::vector<uint8_t> pixels;
    for (const FitPicture& picture : set) {
        const std::vector<uint8_t> converted =
            ImportPicture(picture.image, palette.data(),
                          picture.texture ? TextureIndices() : AllIndices(), false);
        pixels.insert(pixels.end(), converted.begin(), converted.end());
    }
    return {Sha256Hex(Sha256(palette.data(), palette.size())),
            Sha256Hex(Sha256(pixels.data(), pixels.size()))};
}
