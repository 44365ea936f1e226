// palette_fit.cpp: the ten ramps fitted to the pictures' colours.
//
// In OKLab a ramp is close to a ray from black: darkening a colour by scaling
// its channels scales its OKLab coordinates alike. So the fitting first
// places ten rays, each with a length (its top colour), among the pictures'
// colours, every colour served by the nearest point of the nearest ray, much
// as k-means places centres: each ray turns to the principal direction of the
// colours it serves and reaches the brightest of them. Where one region of
// colours is served worst, each ray in turn is tried there, and a move is
// kept when it lowers the total error. Then each ray becomes its ramp's 6-bit
// entries, with the top's brightness and the spread of the entries chosen
// among a few for the least error of the colours the ray serves.
#include "world/palette_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art/art.h"
#include "render/renderer.h"
#include "world/import.h"

namespace {

// ------------------------------------------------------------------ the ramps
constexpr int kRamps = 10;       // the ramps of more than one index
constexpr int kFloorRamp = 0;    // 0-30: the floor walks 0..14
constexpr int kCeilingRamp = 7;  // 192-223: the ceiling walks 192..220
constexpr double kFootT = 0.035; // where above black a ramp's second step starts
constexpr int kMinTopLevel = 8;  // a top's brightest 6-bit channel is at least length + 8

ColourRampSpan RampSpan(int ramp) {
    int n = 0;
    for (const ColourRampSpan& span : kColourRamps) {
        if (span.length > 1 && n++ == ramp) {
            return span;
        }
    }
    return kColourRamps[0];
}

// The floor's and the ceiling's limits. Chroma is in proportion to lightness
// (a ray keeps that proportion); hues are OKLab's, from +a towards +b.
constexpr double kFloorChroma = 0.04;   // at most: a grey, tinted at most slightly
constexpr double kFloorLightLow = 0.60; // its top's lightness
constexpr double kFloorLightHigh = 0.95;
constexpr double kCeilingChromaLow = 0.04;  // never grey
constexpr double kCeilingChromaHigh = 0.45; // at most as strong as a deep blue
constexpr double kCeilingLightLow = 0.45;   // its top's lightness at least
constexpr double kCeilingHueLow[2] = {-0.984807753012208, -0.17364817766693047}; // 190 deg: cyan
constexpr double kCeilingHueHigh[2] = {0.342020143325669, -0.9396926207859083};  // 290 deg: violet
constexpr double kCeilingHueMiddle[2] = {-0.5, -0.8660254037844386};             // 240 deg

// ------------------------------------------------------------------ the colours
// One colour cell (6 bits a channel) of all the pictures: its mean OKLab
// colour and its weight.
struct Sample {
    double p[3];
    double weight;
};
// Each texture's pixels weigh 250, the title's 16: 4096 * 250 = 64000 * 16.
constexpr uint32_t kTextureWeight = 250;
constexpr uint32_t kTitleWeight = 16;

struct Ray {
    double d[3];   // unit direction in OKLab, lightness positive
    double length; // the top's distance from black
};

std::vector<Sample> samples;
Ray rays[kRamps];
bool fitted[kRamps];        // rays that serve colours (the others keep the base palette)
std::vector<int> owner;     // the ray serving each sample
std::vector<double> error2; // its squared distance

double Dot(const double* x, const double* y) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
}

void Normalize(double* v) {
    const double n = std::sqrt(Dot(v, v));
    if (n > 0) {
        v[0] /= n;
        v[1] /= n;
        v[2] /= n;
    }
}

void Gather(const std::vector<FitPicture>& pictures) {
    constexpr size_t kCells = 1u << 18;
    std::vector<uint64_t> weight(kCells, 0);
    std::vector<double> sum(3 * kCells, 0.0);
    for (const FitPicture& picture : pictures) {
        const uint32_t w = picture.texture ? kTextureWeight : kTitleWeight;
        const size_t pixels = picture.image.rgb.size() / 3;
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* rgb = &picture.image.rgb[3 * i];
            const size_t cell = (static_cast<size_t>(rgb[0] >> 2) << 12) |
                                (static_cast<size_t>(rgb[1] >> 2) << 6) | (rgb[2] >> 2);
            const Oklab lab = ToOklab(rgb);
            weight[cell] += w;
            sum[3 * cell] += w * lab.l;
            sum[3 * cell + 1] += w * lab.a;
            sum[3 * cell + 2] += w * lab.b;
        }
    }
    samples.clear();
    for (size_t cell = 0; cell < kCells; ++cell) {
        if (weight[cell] != 0) {
            const double w = static_cast<double>(weight[cell]);
            samples.push_back(
                Sample{{sum[3 * cell] / w, sum[3 * cell + 1] / w, sum[3 * cell + 2] / w}, w});
        }
    }
}

// ------------------------------------------------------------------ OKLab and sRGB
// OKLab to 8-bit sRGB levels (as reals, clamped to 0..255).
void ToSrgb(const double* lab, double* rgb) {
    const double l = lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2];
    const double m = lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2];
    const double s = lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2];
    const double l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
    const double linear[3] = {4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3,
                              -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3,
                              -0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3};
    for (int c = 0; c < 3; ++c) {
        const double v = linear[c] < 0 ? 0 : (linear[c] > 1 ? 1 : linear[c]);
        double encoded = 12.92 * v;
        if (v > 0.0031308) {
            // v^(1/2.4) = (v^(1/12))^5
            const double r12 = CubeRoot(std::sqrt(std::sqrt(v)));
            const double r2 = r12 * r12;
            encoded = 1.055 * (r2 * r2 * r12) - 0.055;
        }
        rgb[c] = 255.0 * (encoded < 0 ? 0 : (encoded > 1 ? 1 : encoded));
    }
}

Oklab PaletteLab(const uint8_t* palette768, int index) {
    uint8_t rgb[3];
    PaletteRgb(palette768, index, rgb);
    return ToOklab(rgb);
}

// ------------------------------------------------------------------ the rays
// Holds ray `ramp` to its role (the floor's and the ceiling's).
void Constrain(int ramp, Ray* ray) {
    double* d = ray->d;
    if (!(d[0] > 1e-6)) {
        d[0] = 1;
        d[1] = d[2] = 0;
    }
    const double chroma = std::sqrt(d[1] * d[1] + d[2] * d[2]);
    if (ramp == kFloorRamp && chroma > kFloorChroma * d[0]) {
        d[1] *= kFloorChroma * d[0] / chroma;
        d[2] *= kFloorChroma * d[0] / chroma;
    }
    if (ramp == kCeilingRamp) {
        double hue[2] = {kCeilingHueMiddle[0], kCeilingHueMiddle[1]};
        if (chroma > 0) {
            hue[0] = d[1] / chroma;
            hue[1] = d[2] / chroma;
        }
        const bool pastLow = kCeilingHueLow[0] * hue[1] - kCeilingHueLow[1] * hue[0] < 0;
        const bool pastHigh = hue[0] * kCeilingHueHigh[1] - hue[1] * kCeilingHueHigh[0] < 0;
        if (pastLow || pastHigh) {
            const bool low = hue[0] * kCeilingHueLow[0] + hue[1] * kCeilingHueLow[1] >=
                             hue[0] * kCeilingHueHigh[0] + hue[1] * kCeilingHueHigh[1];
            const double* edge = low ? kCeilingHueLow : kCeilingHueHigh;
            hue[0] = edge[0];
            hue[1] = edge[1];
        }
        const double c =
            std::min(std::max(chroma, kCeilingChromaLow * d[0]), kCeilingChromaHigh * d[0]);
        d[1] = c * hue[0];
        d[2] = c * hue[1];
    }
    Normalize(d);
    const double top = d[0] * ray->length;
    double low = 0.25, high = 1.0;
    if (ramp == kFloorRamp) {
        low = kFloorLightLow;
        high = kFloorLightHigh;
    } else if (ramp == kCeilingRamp) {
        low = kCeilingLightLow;
    }
    if (top < low) {
        ray->length = low / d[0];
    } else if (top > high) {
        ray->length = high / d[0];
    }
}

// The squared distance of `p` from the segment of `ray`.
double RayDistance2(const Ray& ray, const double* p) {
    const double u = std::min(std::max(Dot(p, ray.d), 0.0), ray.length);
    const double e[3] = {p[0] - u * ray.d[0], p[1] - u * ray.d[1], p[2] - u * ray.d[2]};
    return Dot(e, e);
}

// Every sample to its nearest ray; the weighted total of squared distances.
double Assign() {
    owner.assign(samples.size(), 0);
    error2.assign(samples.size(), 0.0);
    double total = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double best = 1e30;
        for (int r = 0; r < kRamps; ++r) {
            const double d2 = RayDistance2(rays[r], samples[i].p);
            if (d2 < best) {
                best = d2;
                owner[i] = r;
            }
        }
        error2[i] = best;
        total += samples[i].weight * best;
    }
    return total;
}

// Each ray that serves samples to their principal direction (the largest
// eigenvector of their weighted second moments, by power iteration from where
// it points) and the length that reaches the brightest of them.
void Update() {
    double moment[kRamps][3][3] = {};
    for (size_t i = 0; i < samples.size(); ++i) {
        const double* p = samples[i].p;
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                moment[owner[i]][j][k] += samples[i].weight * p[j] * p[k];
            }
        }
    }
    bool serves[kRamps] = {};
    for (size_t i = 0; i < samples.size(); ++i) {
        serves[owner[i]] = true;
    }
    for (int r = 0; r < kRamps; ++r) {
        if (!serves[r]) {
            continue;
        }
        double* v = rays[r].d;
        for (int step = 0; step < 32; ++step) {
            double next[3];
            for (int j = 0; j < 3; ++j) {
                next[j] = Dot(moment[r][j], v);
            }
            if (!(Dot(next, next) > 0)) {
                break;
            }
            Normalize(next);
            std::copy(next, next + 3, v);
        }
        if (v[0] < 0) {
            v[0] = -v[0];
            v[1] = -v[1];
            v[2] = -v[2];
        }
        rays[r].length = 0;
        Constrain(r, &rays[r]);
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        Ray& ray = rays[owner[i]];
        ray.length = std::max(ray.length, Dot(samples[i].p, ray.d));
    }
    for (int r = 0; r < kRamps; ++r) {
        if (serves[r]) {
            fitted[r] = true;
            Constrain(r, &rays[r]);
        }
    }
}

double Settle(int rounds) {
    double total = Assign();
    for (int round = 0; round < rounds; ++round) {
        Update();
        total = Assign();
    }
    return total;
}

// The direction of the worst-served colours: the samples' squared errors
// summed in cells of chromaticity (a / L, b / L), and the error-weighted mean
// of the cell `rank` places from the worst. False when there is no such cell.
bool WorstRegion(int rank, Ray* seed) {
    constexpr int kSide = 60;
    constexpr double kCell = 0.05;
    std::vector<double> mass(kSide * kSide, 0.0);
    const auto cellOf = [](const double* p) {
        const auto at = [](double v) {
            const int c = static_cast<int>(std::floor((v + 1.5) / kCell));
            return c < 0 ? 0 : (c >= kSide ? kSide - 1 : c);
        };
        return at(p[1] / p[0]) * kSide + at(p[2] / p[0]);
    };
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].p[0] > 0.05) {
            mass[static_cast<size_t>(cellOf(samples[i].p))] += samples[i].weight * error2[i];
        }
    }
    std::vector<int> order(mass.size());
    for (size_t c = 0; c < order.size(); ++c) {
        order[c] = static_cast<int>(c);
    }
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return mass[static_cast<size_t>(x)] > mass[static_cast<size_t>(y)];
    });
    const int worst = order[static_cast<size_t>(rank)];
    if (mass[static_cast<size_t>(worst)] <= 0) {
        return false;
    }
    double sum[3] = {0, 0, 0};
    double length = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].p[0] > 0.05 && cellOf(samples[i].p) == worst) {
            for (int c = 0; c < 3; ++c) {
                sum[c] += samples[i].weight * error2[i] * samples[i].p[c];
            }
            length = std::max(length, std::sqrt(Dot(samples[i].p, samples[i].p)));
        }
    }
    Normalize(sum);
    std::copy(sum, sum + 3, seed->d);
    seed->length = length;
    return true;
}

// Lloyd's rounds, and a ray moved to the worst-served colours while a move
// lowers the total error: each ray in turn is tried at the worst cell, then at
// the next worst, up to kTries cells.
// The steps told to fitProgressHook: the moves, then the pictures converted.
constexpr int kMoves = 16;
uint64_t progressTotal = 0;

void TellProgress(uint64_t done) {
    if (fitProgressHook != nullptr) {
        fitProgressHook(done, progressTotal);
    }
}

void PlaceRays() {
    constexpr int kTries = 4;
    double total = Settle(8);
    for (int move = 0; move < kMoves; ++move) {
        TellProgress(static_cast<uint64_t>(move));
        Ray kept[kRamps];
        bool keptFitted[kRamps];
        std::copy(rays, rays + kRamps, kept);
        std::copy(fitted, fitted + kRamps, keptFitted);
        Ray bestRays[kRamps];
        bool bestFitted[kRamps];
        double best = total;
        for (int rank = 0; rank < kTries && !(best < total); ++rank) {
            Ray seed;
            std::copy(kept, kept + kRamps, rays);
            Assign();
            if (!WorstRegion(rank, &seed)) {
                break;
            }
            for (int r = 0; r < kRamps; ++r) {
                std::copy(kept, kept + kRamps, rays);
                std::copy(keptFitted, keptFitted + kRamps, fitted);
                rays[r] = seed;
                Constrain(r, &rays[r]);
                const double trial = Settle(4);
                if (trial < best * (1 - 1e-9)) {
                    best = trial;
                    std::copy(rays, rays + kRamps, bestRays);
                    std::copy(fitted, fitted + kRamps, bestFitted);
                }
            }
        }
        if (!(best < total)) {
            std::copy(kept, kept + kRamps, rays);
            std::copy(keptFitted, keptFitted + kRamps, fitted);
            break;
        }
        std::copy(bestRays, bestRays + kRamps, rays);
        std::copy(bestFitted, bestFitted + kRamps, fitted);
        total = Settle(4);
    }
    Assign();
}

// ------------------------------------------------------------------ the entries
// t^curve for t in 0..1, curve in 1..2, without pow: a blend of t and t * t.
double Shape(double t, double curve) {
    const double w = curve - 1.0;
    return (1.0 - w) * t + w * t * t;
}

// Writes ramp `ramp`'s entries into `palette768`: channel c of entry k is
// ratio[c] times the level of the brightest channel, which rises strictly
// from 0 (or near it) to `top` along Shape(t, curve).
void WriteRamp(int ramp, const double* ratio, int top, double curve, uint8_t* palette768) {
    const ColourRampSpan span = RampSpan(ramp);
    const int n = span.length;
    const int foot = span.first == 0 ? 2 : 0; // the floor's ramp rises from index 2
    int level[32];
    for (int k = 0; k < n; ++k) {
        const double t =
            k <= foot ? kFootT * k / 2.0 : kFootT + (1.0 - kFootT) * (k - foot) / (n - 1 - foot);
        level[k] = static_cast<int>(std::floor(top * Shape(t, curve) + 0.5));
        if (k > 0 && level[k] <= level[k - 1]) {
            level[k] = level[k - 1] + 1;
        }
    }
    level[n - 1] = top;
    for (int k = n - 2; k >= 0; --k) {
        level[k] = std::max(0, std::min(level[k], level[k + 1] - 1));
    }
    for (int k = 0; k < n; ++k) {
        for (int c = 0; c < 3; ++c) {
            palette768[3 * (span.first + k) + c] =
                static_cast<uint8_t>(std::floor(ratio[c] * level[k] + 0.5));
        }
    }
}

// The weighted squared error of the samples that ray `ramp` serves against
// the entries of its ramp in `palette768`.
double RampError(int ramp, const uint8_t* palette768) {
    const ColourRampSpan span = RampSpan(ramp);
    Oklab entries[32];
    for (int k = 0; k < span.length; ++k) {
        entries[k] = PaletteLab(palette768, span.first + k);
    }
    double total = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (owner[i] != ramp) {
            continue;
        }
        double best = 1e30;
        for (int k = 0; k < span.length; ++k) {
            const double e[3] = {samples[i].p[0] - entries[k].l, samples[i].p[1] - entries[k].a,
                                 samples[i].p[2] - entries[k].b};
            best = std::min(best, Dot(e, e));
        }
        total += samples[i].weight * best;
    }
    return total;
}

// Whether ramp `ramp` of `palette768` is one the fitting could have made:
// its lightness rising strictly, and the floor's and the ceiling's in their roles.
bool KeepsItsRole(int ramp, const uint8_t* palette768) {
    const ColourRampSpan span = RampSpan(ramp);
    for (int k = 1; k < span.length; ++k) {
        if (!(PaletteLab(palette768, span.first + k).l >
              PaletteLab(palette768, span.first + k - 1).l)) {
            return false;
        }
    }
    const Oklab top = PaletteLab(palette768, span.first + span.length - 1);
    Ray ray{{top.l, top.a, top.b}, 0};
    ray.length = std::sqrt(Dot(ray.d, ray.d));
    Normalize(ray.d);
    Ray held = ray;
    Constrain(ramp, &held);
    // Constrain moves a ray that breaks the role; one that keeps it stays.
    const double e[3] = {held.d[0] - ray.d[0], held.d[1] - ray.d[1], held.d[2] - ray.d[2]};
    return Dot(e, e) < 1e-12 && std::fabs(held.length - ray.length) < 1e-9;
}

// Ray `ramp` as its ramp's entries: the top's colour from the ray, with the
// brightness and the spread of least error that keep the ramp's role.
void MakeRamp(int ramp, uint8_t* palette768) {
    const ColourRampSpan span = RampSpan(ramp);
    const double topLab[3] = {rays[ramp].d[0] * rays[ramp].length,
                              rays[ramp].d[1] * rays[ramp].length,
                              rays[ramp].d[2] * rays[ramp].length};
    double rgb[3];
    ToSrgb(topLab, rgb);
    double brightest = std::max(rgb[0], std::max(rgb[1], rgb[2]));
    if (!(brightest > 0)) {
        rgb[0] = rgb[1] = rgb[2] = brightest = 255;
    }
    const double ratio[3] = {rgb[0] / brightest, rgb[1] / brightest, rgb[2] / brightest};
    const int found = static_cast<int>(std::floor(brightest * 63.0 / 255.0 + 0.5));
    const int lowest = span.length + kMinTopLevel;
    double best = -1;
    int bestTop = std::max(lowest, std::min(63, found));
    double bestCurve = 1.2;
    std::vector<uint8_t> trial(palette768, palette768 + 768);
    for (int top = std::max(lowest, found - 6); top <= std::min(63, std::max(lowest, found + 6));
         ++top) {
        for (const double curve : {1.0, 1.1, 1.2, 1.3, 1.4}) {
            WriteRamp(ramp, ratio, top, curve, trial.data());
            const double light = PaletteLab(trial.data(), span.first + span.length - 1).l;
            const bool fits = ramp == kFloorRamp
                                  ? light >= kFloorLightLow - 0.02 && light <= kFloorLightHigh
                                  : (ramp != kCeilingRamp || light >= kCeilingLightLow - 0.02);
            if (!fits) {
                continue;
            }
            const double e = RampError(ramp, trial.data());
            if (best < 0 || e < best) {
                best = e;
                bestTop = top;
                bestCurve = curve;
            }
        }
    }
    // The ramp as it stands, when it serves as well: a set fitted before is
    // fitted again to itself, and nothing drifts.
    if (KeepsItsRole(ramp, palette768) && RampError(ramp, palette768) <= best) {
        return;
    }
    WriteRamp(ramp, ratio, bestTop, bestCurve, palette768);
}

} // namespace

std::vector<uint8_t> FitPalette(const std::vector<FitPicture>& pictures, const uint8_t* base768) {
    std::vector<uint8_t> palette(base768, base768 + 768);
    for (uint8_t& v : palette) {
        v &= 63;
    }
    Gather(pictures);
    // The rays start where the base palette's ramps point.
    for (int r = 0; r < kRamps; ++r) {
        const ColourRampSpan span = RampSpan(r);
        const Oklab top = PaletteLab(palette.data(), span.first + span.length - 1);
        rays[r] = Ray{{top.l, top.a, top.b}, 0};
        rays[r].length = std::sqrt(Dot(rays[r].d, rays[r].d));
        Normalize(rays[r].d);
        fitted[r] = false;
        Constrain(r, &rays[r]);
    }
    if (samples.empty()) {
        return palette;
    }
    PlaceRays();
    Assign();
    for (int r = 0; r < kRamps; ++r) {
        if (fitted[r]) {
            MakeRamp(r, palette.data());
        }
    }
    // 31 and 255 are drawn as 254 and 30: the same colours.
    for (int c = 0; c < 3; ++c) {
        palette[3 * 31 + c] = palette[3 * 254 + c];
        palette[3 * 255 + c] = palette[3 * 30 + c];
    }
    samples.clear();
    owner.clear();
    error2.clear();
    return palette;
}

ColourError MeasureColourError(const RgbImage& want, const std::vector<uint8_t>& pixels,
                               const uint8_t* palette768) {
    ColourError error;
    const size_t count = pixels.size();
    if (count == 0 || want.rgb.size() != 3 * count) {
        return error;
    }
    Oklab lab[256];
    for (int index = 0; index < 256; ++index) {
        lab[index] = PaletteLab(palette768, index);
    }
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const Oklab a = ToOklab(&want.rgb[3 * i]);
        const Oklab& b = lab[pixels[i]];
        const double e[3] = {a.l - b.l, a.a - b.a, a.b - b.b};
        const double d = std::sqrt(Dot(e, e));
        sum += d;
        error.worst = std::max(error.worst, d);
    }
    error.mean = sum / static_cast<double>(count);
    for (int by = 0; by < want.height; by += 8) {
        for (int bx = 0; bx < want.width; bx += 8) {
            double diff[3] = {0, 0, 0};
            int n = 0;
            for (int y = by; y < std::min(by + 8, want.height); ++y) {
                for (int x = bx; x < std::min(bx + 8, want.width); ++x) {
                    const size_t i = static_cast<size_t>(y) * want.width + x;
                    uint8_t got[3];
                    PaletteRgb(palette768, pixels[i], got);
                    for (int c = 0; c < 3; ++c) {
                        diff[c] += static_cast<double>(want.rgb[3 * i + c]) - got[c];
                    }
                    ++n;
                }
            }
            for (double& v : diff) {
                v /= n;
            }
            error.region = std::max(error.region, std::sqrt(Dot(diff, diff)));
        }
    }
    return error;
}

bool LandsFar(const ColourError& error) {
    return error.region > kFarRegion;
}

std::string DescribeFit(const std::vector<FitPicture>& pictures,
                        const std::vector<std::vector<uint8_t>>& before, const uint8_t* before768,
                        const std::vector<std::vector<uint8_t>>& after, const uint8_t* after768) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line,
                  "fitted the palette to %zu pictures; colour error before -> after (mean and "
                  "worst OKLab distance, worst 8 x 8 region in RGB units):\n",
                  pictures.size());
    out += line;
    size_t width = 0;
    for (const FitPicture& picture : pictures) {
        width = std::max(width, picture.name.size());
    }
    for (size_t k = 0; k < pictures.size() && k < before.size() && k < after.size(); ++k) {
        const ColourError was = MeasureColourError(pictures[k].image, before[k], before768);
        const ColourError is = MeasureColourError(pictures[k].image, after[k], after768);
        std::snprintf(line, sizeof line,
                      "  %-*s  mean %.3f -> %.3f  worst %.3f -> %.3f  region %5.1f -> %5.1f\n",
                      static_cast<int>(width), pictures[k].name.c_str(), was.mean, is.mean,
                      was.worst, is.worst, was.region, is.region);
        out += line;
    }
    out += "ramps (top colour, 8-bit RGB) and the pictures drawn with them:\n";
    for (int r = 0; r < kRamps; ++r) {
        const ColourRampSpan span = RampSpan(r);
        const int last = span.first + span.length - 1;
        uint8_t top[3];
        PaletteRgb(after768, last, top);
        std::snprintf(line, sizeof line, "  %3d-%3d  %3d %3d %3d  %-9s", span.first, last, top[0],
                      top[1], top[2],
                      r == kFloorRamp     ? "(floor)"
                      : r == kCeilingRamp ? "(ceiling)"
                                          : "");
        std::string users;
        for (size_t k = 0; k < pictures.size() && k < after.size(); ++k) {
            size_t count = 0;
            for (const uint8_t index : after[k]) {
                const int shown = index == 31 ? 254 : index == 255 ? 30 : index;
                count += colourRamp[shown] == span.first ? 1 : 0;
            }
            const size_t percent =
                after[k].empty() ? 0 : (100 * count + after[k].size() / 2) / after[k].size();
            if (percent >= 1) {
                users += (users.empty() ? " " : ", ") + pictures[k].name + " " +
                         std::to_string(percent) + "%";
            }
        }
        out += line + (users.empty() ? std::string(" unused") : users) + "\n";
    }
    return out;
}

void (*fitProgressHook)(uint64_t done, uint64_t total) = nullptr;

FittedSet FitSetPalette(FitSet set, bool dither) {
    progressTotal = kMoves + set.pictures.size();
    for (size_t k = 0; k < set.pictures.size(); ++k) {
        FitPicture& picture = set.pictures[k];
        if (!set.own[k]) {
            const int width = picture.texture ? kTexSide : kTitleWidth;
            const int height = picture.texture ? kTexSide : kTitleHeight;
            picture.image = InPalette(set.pixels[k], width, height, set.palette.data());
        }
    }
    FittedSet made;
    made.palette = FitPalette(set.pictures, set.palette.data());
    for (size_t k = 0; k < set.pictures.size(); ++k) {
        TellProgress(kMoves + k);
        const FitPicture& picture = set.pictures[k];
        made.pixels.push_back(ImportPicture(picture.image, made.palette.data(),
                                            picture.texture ? TextureIndices() : AllIndices(),
                                            dither && set.own[k]));
    }
    made.report =
        DescribeFit(set.pictures, set.pixels, set.palette.data(), made.pixels, made.palette.data());
    TellProgress(progressTotal);
    return made;
}
