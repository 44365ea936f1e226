// palette_fit_bench.cpp: what raywalk-assets --fit-palette costs for a set of
// 16 textures and a title: the built-in pictures (a few hundred colours), and
// pictures like photographs (gradients with grain, some 60000 colours), the
// fitting alone and with every picture converted to the fitted palette.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "art/art.h"
#include "world/import.h"
#include "world/palette_fit.h"

namespace {

// Both picture sets are built once at program start, so making the pictures stays out of the
// timings. The benchmarks registered at the end each receive the address of one set and hand it to
// Fit, which fits a palette to that set in every iteration and, on request, converts the pictures
// to it. The sets are only read, so the iterations all work on the same input.
std::vector<FitPicture> BuiltIn() {
    const std::vector<uint8_t> palette = MakePalette();
    std::vector<FitPicture> set = {
        {"title", InPalette(MakeTitle(), kTitleWidth, kTitleHeight, palette.data()), false}};
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        set.push_back({TextureName(wall),
                       InPalette(MakeTexture(wall), kTexSide, kTexSide, palette.data()), true});
    }
    return set;
}

// A picture like a photograph: a gradient between two colours of its own,
// lit from one corner, with grain.
RgbImage Photograph(int width, int height, uint32_t seed) {
    RgbImage image{width, height, {}};
    const auto unit = [seed](uint32_t k) { return ArtUnit(k, 7, seed); };
    // A draw of 0.5 gives a channel 40 + 90 = 130.
    const double from[3] = {40 + 180 * unit(0), 40 + 180 * unit(1), 40 + 180 * unit(2)};
    const double to[3] = {40 + 180 * unit(3), 40 + 180 * unit(4), 40 + 180 * unit(5)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double t = static_cast<double>(y) / height;
            // The product with 0.4 is taken first, which makes the division a floating-point one.
            // In a 100 x 100 picture the light is 0.6 at (0, 0) and 0.6 + 0.4 * 100 / 200 = 0.8 at
            // (50, 50).
            const double light = 0.6 + 0.4 * (x + y) / (width + height);
            for (int c = 0; c < 3; ++c) {
                // Three seeds per picture keep the grain of channels and pictures apart: picture
                // seed 1 uses 3, 4 and 5, seed 2 uses 6, 7 and 8. Taking 0.5 off centres the
                // grain, so a draw of 0.75 adds 6 and one of 0.25 takes 6 away.
                const double grain =
                    24 * (ArtUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                  seed * 3 + static_cast<uint32_t>(c)) -
                          0.5);
                const double v = (from[c] + (to[c] - from[c]) * t) * light + grain;
                // Clamped before the cast, because converting a double outside the range of
                // uint8_t is undefined. The cast drops the fraction.
                image.rgb.push_back(static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)));
            }
        }
    }
    return image;
}

std::vector<FitPicture> Photographs() {
    std::vector<FitPicture> set = {{"title", Photograph(kTitleWidth, kTitleHeight, 1), false}};
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        // The title has seed 1, so the walls start at seed 2 and no two pictures share one.
        set.push_back({TextureName(wall),
                       Photograph(kTexSide, kTexSide, static_cast<uint32_t>(wall + 1)), true});
    }
    return set;
}

void Fit(benchmark::State& state, const std::vector<FitPicture>& set, bool convert) {
    // Made outside the timed loop; every iteration fits from this same base palette.
    const std::vector<uint8_t> base = MakePalette();
    for (auto _ : state) {
        const std::vector<uint8_t> palette = FitPalette(set, base.data());
        // Keeps the compiler from dropping a fit whose result is otherwise unused when convert is
        // false.
        benchmark::DoNotOptimize(palette.data());
        if (convert) {
            for (const FitPicture& picture : set) {
                // The picture's texture flag picks the palette indices passed for the conversion:
                // TextureIndices for walls, AllIndices for the title.
                const std::vector<uint8_t> pixels =
                    ImportPicture(picture.image, palette.data(),
                                  picture.texture ? TextureIndices() : AllIndices(), false);
                benchmark::DoNotOptimize(pixels.data());
            }
        }
    }
}

void PaletteFit(benchmark::State& state, const std::vector<FitPicture>* set) {
    Fit(state, *set, false);
}
void PaletteFitAndConvert(benchmark::State& state, const std::vector<FitPicture>* set) {
    Fit(state, *set, true);
}

const std::vector<FitPicture> builtIn = BuiltIn();
const std::vector<FitPicture> photographs = Photographs();

BENCHMARK_CAPTURE(PaletteFit, built_in, &builtIn)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaletteFit, photographs, &photographs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaletteFitAndConvert, built_in, &builtIn)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaletteFitAndConvert, photographs, &photographs)->Unit(benchmark::kMillisecond);

} // namespace
