// import.cpp: the nearest palette colour in OKLab, with ordered dithering.
#include "world/import.h"

#include <cmath>

#include "render/renderer.h"

namespace {

// Only + - * / and sqrt below, which IEEE rounds exactly: every machine, the
// page's WebAssembly included, gets the same bits (pow and cbrt differ in the
// last place between C libraries, and a last place can tip a nearest colour).

// x^(1/k) for 0 < x < 2^1000 by Newton's method, from the power of two at or
// above the root and within a factor of two of it: from above, each step comes
// down, and twelve settle in double precision.
double Root(double x, int k) {
    if (!(x < 0x1p1000)) {
        return x; // infinity (or out of range): no loop runs away
    }
    int exponent = 0;
    for (double scaled = x; scaled >= 2.0; scaled /= 2.0) {
        ++exponent;
    }
    for (double scaled = x; scaled < 1.0; scaled *= 2.0) {
        --exponent;
    }
    // x < 2^(exponent + 1), so the root is below 2^(floor(exponent / k) + 1).
    int e = (exponent >= 0 ? exponent / k : -((-exponent + k - 1) / k)) + 1;
    double y = 1.0;
    for (; e > 0; --e) {
        y *= 2.0;
    }
    for (; e < 0; ++e) {
        y /= 2.0;
    }
    for (int step = 0; step < 12; ++step) {
        double power = 1.0;
        for (int i = 1; i < k; ++i) {
            power *= y;
        }
        y = ((k - 1) * y + x / power) / k;
    }
    return y;
}

// The sRGB decoding curve for the 256 levels: ((c + 0.055) / 1.055)^2.4, as
// the fifth root of the twelfth power.
struct LinearTable {
    double level[256];
    LinearTable() {
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            if (c <= 0.04045) {
                level[v] = c / 12.92;
                continue;
            }
            const double x = (c + 0.055) / 1.055;
            const double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
            level[v] = Root(x8 * x4, 5);
        }
    }
};

double Linear(uint8_t v) {
    static const LinearTable table;
    return table.level[v];
}

// The 8 x 8 Bayer matrix: thresholds 0..63 spread evenly over every 2 x 2,
// 4 x 4 and 8 x 8 block.
int Bayer(int x, int y) {
    int value = 0;
    for (int bit = 0; bit < 3; ++bit) {
        const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
        value |= ((xb ^ yb) << (5 - 2 * bit)) | (yb << (4 - 2 * bit));
    }
    return value;
}

// How far dithering moves a pixel's channels, in 8-bit steps, at most: about
// the distance between neighbouring entries of a ramp.
constexpr double kDitherSpread = 24.0;

} // namespace

double CubeRoot(double x) {
    return x > 0.0 ? Root(x, 3) : (x < 0.0 ? -Root(-x, 3) : 0.0);
}

Oklab ToOklab(const uint8_t rgb[3]) {
    const double r = Linear(rgb[0]), g = Linear(rgb[1]), b = Linear(rgb[2]);
    const double l = CubeRoot(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = CubeRoot(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = CubeRoot(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return Oklab{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
                 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

void PaletteRgb(const uint8_t* palette768, int index, uint8_t rgb[3]) {
    for (int c = 0; c < 3; ++c) {
        const uint8_t v = palette768[3 * index + c] & 63;
        rgb[c] = static_cast<uint8_t>((v << 2) | (v >> 4));
    }
}

RgbImage InPalette(const std::vector<uint8_t>& pixels, int width, int height,
                   const uint8_t* palette768) {
    RgbImage image{width, height, {}};
    image.rgb.reserve(3 * pixels.size());
    for (const uint8_t index : pixels) {
        uint8_t rgb[3];
        PaletteRgb(palette768, index, rgb);
        image.rgb.insert(image.rgb.end(), rgb, rgb + 3);
    }
    return image;
}

std::vector<uint8_t> TextureIndices() {
    std::vector<uint8_t> indices;
    for (int index = 0; index < 256; ++index) {
        const auto texel = static_cast<uint8_t>(index);
        if (ShadeTexel(texel, 0) == texel) {
            indices.push_back(texel);
        }
    }
    return indices;
}

std::vector<uint8_t> AllIndices() {
    std::vector<uint8_t> indices(256);
    for (int index = 0; index < 256; ++index) {
        indices[static_cast<size_t>(index)] = static_cast<uint8_t>(index);
    }
    return indices;
}

std::vector<uint8_t> ImportPicture(const RgbImage& image, const uint8_t* palette768,
                                   const std::vector<uint8_t>& indices, bool dither) {
    std::vector<Oklab> colours;
    for (const uint8_t index : indices) {
        uint8_t rgb[3];
        PaletteRgb(palette768, index, rgb);
        colours.push_back(ToOklab(rgb));
    }
    std::vector<uint8_t> out(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const size_t i = static_cast<size_t>(y) * image.width + x;
            uint8_t rgb[3] = {image.rgb[3 * i], image.rgb[3 * i + 1], image.rgb[3 * i + 2]};
            if (dither) {
                const double offset = ((Bayer(x, y) + 0.5) / 64.0 - 0.5) * kDitherSpread;
                for (uint8_t& c : rgb) {
                    const double v = std::floor(c + offset + 0.5);
                    c = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            }
            const Oklab want = ToOklab(rgb);
            size_t best = 0;
            double bestDistance = 1e30;
            for (size_t k = 0; k < colours.size(); ++k) {
                const double dl = colours[k].l - want.l, da = colours[k].a - want.a,
                             db = colours[k].b - want.b;
                const double distance = dl * dl + da * da + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = k;
                }
            }
            out[i] = indices[best];
        }
    }
    return out;
}
