// art_noise.cpp: the integer hash, tiling value noise and ramp lookup that
// every picture is drawn with. Only +, -, * and / on doubles, so the pictures
// come out the same on every platform.
#include <cmath>

#include "art/art.h"

// Hashes lattice points to repeatable numbers, blends them into smooth tiling noise, and turns a
// tone into a palette index. StretchedNoise mixes four ArtUnit values, and FractalNoise layers
// ValueNoise over it. No state is kept, so a result depends on the arguments alone, and changing a
// hash constant changes the noise drawn from it.
uint32_t ArtHash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u + 0x7F4A7C15u;
    h ^= x * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= y * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

double ArtUnit(uint32_t x, uint32_t y, uint32_t seed) {
    // The top 24 bits over 2^24 are exact in a double and stay below 1.
    return static_cast<double>(ArtHash(x, y, seed) >> 8) / 16777216.0;
}

namespace {

int Wrap(int v, int period) {
    const int r = v % period;
    // % keeps the sign of v, so -1 with period 4 gives -1, then 3.
    return r < 0 ? r + period : r;
}

double Fade(double t) {
    // The slope is zero at 0 and 1, which hides creases along lattice lines.
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

double ValueNoise(double x, double y, int period, int span, uint32_t seed) {
    return StretchedNoise(x, y, period, period, span, seed);
}

double StretchedNoise(double x, double y, int periodX, int periodY, int span, uint32_t seed) {
    const double u = x * periodX / span;
    const double v = y * periodY / span;
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const int iu = static_cast<int>(fu);
    const int iv = static_cast<int>(fv);
    const double tu = Fade(u - fu);
    const double tv = Fade(v - fv);
    const auto at = [&](int du, int dv) {
        // Wrapping makes the edges meet: x = 63, period 4, span 64 gives u = 3.9375, blending
        // cells 3 and 0.
        return ArtUnit(static_cast<uint32_t>(Wrap(iu + du, periodX)),
                       static_cast<uint32_t>(Wrap(iv + dv, periodY)), seed);
    };
    const double top = at(0, 0) + (at(1, 0) - at(0, 0)) * tu;
    const double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * tu;
    return top + (bottom - top) * tv;
}

double FractalNoise(double x, double y, int period, int span, int octaves, uint32_t seed) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // A separate seed per octave keeps the layers from repeating one lattice.
        sum += weight * ValueNoise(x, y, period, span, seed + static_cast<uint32_t>(o) * 7919u);
        total += weight;
        weight *= 0.5;
        period *= 2;
    }
    // Dividing by the weights keeps the sum in 0..1; octaves must be at least 1.
    return sum / total;
}

uint8_t RampIndex(Ramp ramp, double t) {
    const int low = ramp.first == 0 ? 2 : 0;
    const int high = ramp.length - 1;
    // Without the clamp, an overshooting tone would index a neighbouring ramp.
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const int offset = low + static_cast<int>(std::floor(t * (high - low) + 0.5));
    return static_cast<uint8_t>(ramp.first + offset);
}
