// art_textures.cpp: the wall textures, drawn procedurally.
//
// Each texture is painted into a canvas of ramp, tone (0 dark .. 1 bright
// within the ramp) and relief height, then baked: the relief is lit from the
// upper left and every pixel becomes an index of its ramp. Everything tiles on
// 64: noise wraps, and courses, planks and panels divide 64. Contrast between
// neighbouring texels is kept soft, because a distant wall shows only every
// few texels and hard single-texel detail would shimmer as the player moves.
#include <algorithm>
#include <cmath>

#include "art/art.h"

namespace {

// Calls paint(x, y) for every texel, row by row.
template <typename Paint>
void ForEachTexel(Paint&& paint) {
    for (int y = 0; y < kTexSide; ++y) {
        for (int x = 0; x < kTexSide; ++x) {
            paint(x, y);
        }
    }
}

int Wrap64(int v) {
    return v & (kTexSide - 1);
}

double Clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

double Smooth(double edge0, double edge1, double v) {
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

double Triangle(double phase) {
    const double f = phase - std::floor(phase);
    return f < 0.5 ? 2.0 * f : 2.0 - 2.0 * f;
}

// Distance of `phase` from the nearest integer, 0..0.5.
double FromInteger(double phase) {
    const double f = phase - std::floor(phase);
    return f < 0.5 ? f : 1.0 - f;
}

double Noise(int x, int y, int period, int octaves, uint32_t seed) {
    return FractalNoise(x, y, period, kTexSide, octaves, seed);
}

struct Canvas {
    Ramp ramp[kTexBytes];
    double tone[kTexBytes];
    double height[kTexBytes];

    Canvas() {
        for (int i = 0; i < kTexBytes; ++i) {
            ramp[i] = kStoneRamp;
            tone[i] = 0.5;
            height[i] = 0.0;
        }
    }
    void Set(int x, int y, Ramp r, double t, double h) {
        const int i = Wrap64(y) * kTexSide + Wrap64(x);
        ramp[i] = r;
        tone[i] = t;
        height[i] = h;
    }
    double H(int x, int y) const { return height[Wrap64(y) * kTexSide + Wrap64(x)]; }
    double T(int x, int y) const { return tone[Wrap64(y) * kTexSide + Wrap64(x)]; }
    Ramp R(int x, int y) const { return ramp[Wrap64(y) * kTexSide + Wrap64(x)]; }
};

// Lights the relief from the upper left (slope down-right is lit) and maps
// each tone onto its ramp. A texel that stands out above or below all four
// neighbours of its ramp is pulled back to within `kSpeck` of them: a lone
// bright or dark texel is what shimmers on a distant wall.
std::vector<uint8_t> Bake(const Canvas& c, double light) {
    constexpr double kSpeck = 0.10;
    std::vector<double> lit(kTexBytes);
    ForEachTexel([&](int x, int y) {
        const double slope =
            (c.H(x, y + 1) - c.H(x, y - 1)) + 0.6 * (c.H(x + 1, y) - c.H(x - 1, y));
        lit[y * kTexSide + x] = c.T(x, y) - light * slope;
    });
    std::vector<uint8_t> out(kTexBytes);
    ForEachTexel([&](int x, int y) {
        const Ramp r = c.R(x, y);
        double t = lit[y * kTexSide + x];
        double low = 1e9;
        double high = -1e9;
        bool alone = true;
        const int nx[4] = {x + 1, x - 1, x, x};
        const int ny[4] = {y, y, y + 1, y - 1};
        for (int k = 0; k < 4; ++k) {
            const Ramp n = c.R(nx[k], ny[k]);
            if (n.first != r.first) {
                alone = false;
                break;
            }
            const double v = lit[Wrap64(ny[k]) * kTexSide + Wrap64(nx[k])];
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (alone) {
            t = std::min(std::max(t, low - kSpeck), high + kSpeck);
        }
        out[y * kTexSide + x] = RampIndex(r, t);
    });
    return out;
}

// ---------------------------------------------------------------- masonry
// A course layout: rows of `courseHeight`, each course a shift and block
// widths that sum to 64. Joints lie on the top and left `joint` pixels of each
// block's cell.
struct Course {
    int shift;
    int widths[6];
};

struct BlockHit {
    int id;      // unique per block
    int u, v;    // position in the block's cell
    int w, h;    // cell size
    double edge; // distance to the nearest joint, pixels (negative in the joint)
};

BlockHit BlockAt(int x, int y, int courseHeight, const Course* courses, int joint) {
    const int c = Wrap64(y) / courseHeight;
    BlockHit b{};
    b.v = Wrap64(y) % courseHeight;
    b.h = courseHeight;
    const int lx = Wrap64(x - courses[c].shift);
    int start = 0;
    for (int i = 0; i < 6 && courses[c].widths[i] > 0; ++i) {
        const int w = courses[c].widths[i];
        if (lx < start + w) {
            b.id = c * 8 + i;
            b.u = lx - start;
            b.w = w;
            break;
        }
        start += w;
    }
    const int du = b.u - joint;
    const int dv = b.v - joint;
    const int er = b.w - 1 - b.u;
    const int eb = b.h - 1 - b.v;
    int e = du < dv ? du : dv;
    e = e < er ? e : er;
    e = e < eb ? e : eb;
    b.edge = e;
    return b;
}

// Stone blocks: chiselled faces with rounded edges, sunk joints and a tone of
// their own per block. `lift` shifts the tones (window, banner backgrounds).
void PaintStoneBlocks(Canvas& c, uint32_t seed, int courseHeight, const Course* courses,
                      double lift) {
    ForEachTexel([&](int x, int y) {
        const BlockHit b = BlockAt(x, y, courseHeight, courses, 2);
        const double grain = Noise(x, y, 4, 4, seed);
        if (b.edge < 0) {
            c.Set(x, y, kStoneRamp, 0.30 + 0.12 * grain + lift, 0.0);
            return;
        }
        const double own = ArtUnit(static_cast<uint32_t>(b.id), 1, seed);
        const double chip = Noise(x, y, 8, 2, seed + 5);
        const double h = Smooth(-0.5, 3.0, b.edge + 1.6 * (chip - 0.5));
        c.Set(x, y, kStoneRamp, 0.58 + 0.16 * (own - 0.5) + 0.24 * (grain - 0.5) + lift,
              h + 0.5 * grain);
    });
}

const Course kStoneCourses[4] = {
    {0, {24, 20, 20}}, {10, {16, 28, 20}}, {4, {22, 22, 20}}, {20, {30, 18, 16}}};

// 1: red brick in running bond over pale mortar.
std::vector<uint8_t> Brick() {
    Canvas c;
    Course courses[8];
    for (int i = 0; i < 8; ++i) {
        courses[i] = Course{(i % 2) * 8, {16, 16, 16, 16}};
    }
    ForEachTexel([&](int x, int y) {
        const BlockHit b = BlockAt(x, y, 8, courses, 2);
        const double grain = Noise(x, y, 8, 3, 11);
        if (b.edge < 0) {
            c.Set(x, y, kStoneRamp, 0.60 + 0.12 * (grain - 0.5), 0.0);
            return;
        }
        const double own = ArtUnit(static_cast<uint32_t>(b.id), 2, 11);
        const double burnt = own > 0.85 ? 0.12 : 0.0;
        c.Set(x, y, kBrickRamp, 0.68 + 0.18 * (own - 0.5) + 0.22 * (grain - 0.5) - burnt,
              Smooth(-0.5, 1.5, b.edge));
    });
    return Bake(c, 0.14);
}

// 2: grey stone blocks of several widths.
std::vector<uint8_t> Stone() {
    Canvas c;
    PaintStoneBlocks(c, 21, 16, kStoneCourses, 0.04);
    return Bake(c, 0.22);
}

// 5: mossy stone: large blocks with moss in the joints and creeping over faces.
std::vector<uint8_t> Moss() {
    Canvas c;
    const Course courses[2] = {{0, {36, 28}}, {18, {24, 40}}};
    PaintStoneBlocks(c, 51, 32, courses, -0.02);
    ForEachTexel([&](int x, int y) {
        const BlockHit b = BlockAt(x, y, 32, courses, 2);
        const double patch = Noise(x, y, 4, 3, 53);
        const double nearJoint = 1.0 - Smooth(0.0, 6.0, b.edge);
        // Moss hangs from the top joint of each block, more than it climbs.
        const double hanging = 1.0 - Smooth(2.0, 14.0, b.v);
        const double amount = patch + 0.35 * nearJoint + 0.18 * hanging;
        if (amount > 0.78) {
            const double leaf = Noise(x, y, 16, 2, 55);
            const double depth = Smooth(0.78, 0.95, amount);
            c.Set(x, y, kMossRamp, 0.52 + 0.28 * depth + 0.18 * (leaf - 0.5),
                  c.H(x, y) + 0.4 + 0.3 * leaf);
        }
    });
    return Bake(c, 0.20);
}

// 9: a stone wall with an arched window of blue glass, lead cross bars and a sill.
std::vector<uint8_t> Window() {
    Canvas c;
    const Course courses[4] = {
        {6, {20, 24, 20}}, {0, {16, 32, 16}}, {6, {20, 24, 20}}, {0, {16, 32, 16}}};
    PaintStoneBlocks(c, 91, 16, courses, 0.0);
    const double cx = 31.5;
    const double archY = 24.0;
    ForEachTexel([&](int x, int y) {
        const double dx = x - cx;
        const double dy = y - archY;
        const double r = std::sqrt(dx * dx + dy * dy);
        const bool inGlass =
            y <= 52 && ((y >= archY && std::fabs(dx) <= 13.0) || (y < archY && r <= 13.0));
        const bool inFrame =
            y <= 55 && ((y >= archY && std::fabs(dx) <= 17.0) || (y < archY && r <= 17.0));
        if (y >= 53 && y <= 57 && std::fabs(dx) <= 21.0) {
            // The sill stands out of the wall; its top face catches the light.
            const double top = y == 53 ? 0.12 : 0.0;
            c.Set(x, y, kStoneRamp, 0.70 + top - 0.03 * (y - 53), 1.6 - 0.2 * (y - 53));
        } else if (inGlass) {
            const bool bar = std::fabs(dx) <= 0.5 || y == 36 || y == 37;
            if (bar) {
                c.Set(x, y, kGreyRamp, 0.45, 1.0);
            } else {
                const double sky = 1.0 - (y - 11.0) / 42.0;
                const double glint = 1.0 - Smooth(0.0, 4.0, std::fabs(dx + 0.7 * (y - 30.0)));
                const double ripple = Noise(x, y, 8, 2, 93);
                c.Set(x, y, kSteelRamp, 0.50 + 0.28 * sky + 0.22 * glint + 0.10 * ripple, 0.0);
            }
        } else if (inFrame) {
            const double edgeDist =
                y >= archY ? 17.0 - std::fabs(dx) : 17.0 - r; // 0 at the outer edge, 4 at the glass
            const double grain = Noise(x, y, 8, 2, 95);
            c.Set(x, y, kStoneRamp, 0.72 + 0.12 * (grain - 0.5),
                  1.2 + 0.4 * Smooth(0.0, 2.0, edgeDist) - 0.6 * Smooth(2.5, 4.0, edgeDist));
        }
    });
    return Bake(c, 0.22);
}

// 10: a red banner with gold trim and a gold lozenge, hung from a rod on stone.
std::vector<uint8_t> Banner() {
    Canvas c;
    PaintStoneBlocks(c, 101, 16, kStoneCourses, -0.04);
    const double cx = 31.5;
    ForEachTexel([&](int x, int y) {
        const double dx = x - cx;
        const double ax = std::fabs(dx);
        // Swallow-tailed bottom: the sides hang lower than the middle.
        const double bottom = 50.0 + 8.0 * (ax / 14.0);
        const bool inCloth = ax <= 14.0 && y >= 7 && y <= bottom;
        const bool inShadow =
            !inCloth && dx > -12.0 && dx <= 16.5 && y >= 9 && y <= bottom + 2.5 && ax <= 16.5;
        if (y >= 4 && y <= 6 && ax <= 19.0) {
            const bool knob = ax >= 17.0;
            c.Set(x, y, kGoldRamp, (knob ? 0.80 : 0.62) + 0.15 * (6 - y) / 2.0 - 0.1 * (y - 4),
                  1.5);
        } else if (inCloth) {
            const double fold = Triangle((x + 1.5) / 7.0);
            const double trimDist = std::fabs(14.0 - ax) < (bottom - y) ? 14.0 - ax : bottom - y;
            const double ldx = ax / 8.0;
            const double ldy = std::fabs(y - 27.0) / 11.0;
            const double lozenge = ldx + ldy;
            const double weave = Noise(x, y, 16, 2, 103);
            if (trimDist <= 1.5 || (lozenge <= 1.0 && lozenge >= 0.72) || lozenge <= 0.25) {
                c.Set(x, y, kGoldRamp, 0.62 + 0.28 * fold + 0.08 * weave, 0.9 + 0.2 * fold);
            } else {
                const double inner = lozenge < 0.72 ? 0.06 : 0.0;
                c.Set(x, y, kBrickRamp, 0.50 + 0.35 * fold + 0.08 * weave - inner,
                      0.8 + 0.3 * fold);
            }
        } else if (inShadow) {
            c.Set(x, y, c.R(x, y), c.T(x, y) - 0.2, c.H(x, y));
        }
    });
    return Bake(c, 0.18);
}

// 12: dark rough rock: broken facets, each tilted its own way, with dark cracks
// where they meet.
std::vector<uint8_t> Rock() {
    Canvas c;
    constexpr int kCells = 3; // facet seeds on a jittered 3 x 3 grid over 64 pixels
    constexpr double kCell = static_cast<double>(kTexSide) / kCells;
    ForEachTexel([&](int x, int y) {
        double first = 1e9;
        double second = 1e9;
        uint32_t owner = 0;
        double ox = 0.0;
        double oy = 0.0;
        const int gx0 = static_cast<int>(x / kCell);
        const int gy0 = static_cast<int>(y / kCell);
        for (int gy = gy0 - 1; gy <= gy0 + 1; ++gy) {
            for (int gx = gx0 - 1; gx <= gx0 + 1; ++gx) {
                const uint32_t key = static_cast<uint32_t>(((gy + kCells) % kCells) * kCells +
                                                           (gx + kCells) % kCells);
                const double px = (gx + 0.15 + 0.7 * ArtUnit(key, 1, 121)) * kCell;
                const double py = (gy + 0.15 + 0.7 * ArtUnit(key, 2, 121)) * kCell;
                const double d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
                if (d < first) {
                    second = first;
                    first = d;
                    owner = key;
                    ox = x - px;
                    oy = y - py;
                } else if (d < second) {
                    second = d;
                }
            }
        }
        const double tiltX = ArtUnit(owner, 3, 121) - 0.5;
        const double tiltY = ArtUnit(owner, 4, 121) - 0.5;
        const double rough = Noise(x, y, 4, 4, 123);
        const double lump = Smooth(0.0, 10.0, second - first);
        const double crack = 1.0 - Smooth(0.0, 1.5, second - first + 3.0 * (rough - 0.5));
        const double h = (0.12 * (tiltX * ox + tiltY * oy) + 0.6) * lump + 3.5 * rough;
        c.Set(x, y, kStoneRamp,
              0.40 + 0.12 * (ArtUnit(owner, 5, 121) - 0.5) + 0.24 * (rough - 0.5) + 0.06 * lump -
                  0.16 * crack,
              h);
    });
    return Bake(c, 0.45);
}

// 15: sandstone ashlar: pale courses with soft strata and worn edges.
std::vector<uint8_t> Sandstone() {
    Canvas c;
    Course courses[4];
    for (int i = 0; i < 4; ++i) {
        courses[i] = Course{(i % 2) * 16 + 4, {32, 32}};
    }
    ForEachTexel([&](int x, int y) {
        const BlockHit b = BlockAt(x, y, 16, courses, 1);
        const double strata = StretchedNoise(x, y, 2, 16, kTexSide, 151);
        const double grain = Noise(x, y, 8, 3, 153);
        if (b.edge < 0) {
            c.Set(x, y, kWoodRamp, 0.56 + 0.06 * grain, 0.0);
            return;
        }
        const double own = ArtUnit(static_cast<uint32_t>(b.id), 3, 151);
        const double wear = Noise(x, y, 8, 2, 155);
        c.Set(x, y, kWoodRamp,
              0.84 + 0.06 * (own - 0.5) + 0.16 * (strata - 0.5) + 0.10 * (grain - 0.5),
              Smooth(-0.5, 2.5, b.edge + 1.5 * (wear - 0.5)) + 0.3 * grain);
    });
    return Bake(c, 0.24);
}

// ---------------------------------------------------------------- wood
// Wood grain along x (horizontal) or y: rings that wander with the noise.
double Grain(int along, int across, uint32_t seed, bool vertical) {
    const int x = vertical ? across : along;
    const int y = vertical ? along : across;
    const double wobble = vertical ? StretchedNoise(x, y, 8, 2, kTexSide, seed)
                                   : StretchedNoise(x, y, 2, 8, kTexSide, seed);
    return Triangle(across / 3.2 + 5.0 * wobble);
}

// 3: horizontal wood planks with butt joints and nails.
std::vector<uint8_t> Planks() {
    Canvas c;
    const int joints[4] = {10, 42, 26, 58};
    ForEachTexel([&](int x, int y) {
        const int plank = y / 16;
        const int v = y % 16;
        const int u = Wrap64(x - joints[plank]);
        const double own = ArtUnit(static_cast<uint32_t>(plank), static_cast<uint32_t>(u < 32), 31);
        const double g = Grain(x, y, 33 + static_cast<uint32_t>(plank), false);
        const double fine = StretchedNoise(x, y, 4, 32, kTexSide, 35);
        double tone = 0.64 + 0.14 * (own - 0.5) + 0.12 * (g - 0.5) + 0.10 * (fine - 0.5);
        double h = 1.0;
        if (v == 0) {
            tone = 0.12;
            h = 0.0;
        } else if (v == 1) {
            tone += 0.10; // the plank's upper arris
        } else if (v == 15) {
            tone -= 0.12;
        }
        if (u == 0 && v > 0) {
            tone = 0.22;
            h = 0.2;
        }
        // Two nails at each end of a plank.
        const int nu = u <= 32 ? u : u - 64;
        if ((nu == 3 || nu == -3) && (v == 4 || v == 11)) {
            c.Set(x, y, kGreyRamp, 0.55, 1.6);
            return;
        }
        c.Set(x, y, kWoodRamp, tone, h);
    });
    return Bake(c, 0.20);
}

// 8: a plank door with iron straps and a ring, under a stone lintel between jambs.
std::vector<uint8_t> Door() {
    Canvas c;
    ForEachTexel([&](int x, int y) {
        const bool jamb = x < 6 || x > 57;
        const bool lintel = y < 6;
        if (jamb || lintel) {
            const double grain = Noise(x, y, 8, 3, 81);
            // Jambs and lintel are blocks of their own with joints between.
            const bool joint = (lintel && (x == 6 || x == 57)) || (jamb && (y == 20 || y == 42));
            const int ex = x < 6 ? (x < 3 ? x : 5 - x) : (x > 57 ? (x < 61 ? x - 58 : 63 - x) : 9);
            const int ey = lintel ? (y < 3 ? y : 5 - y) : 9;
            const double round = Smooth(-0.5, 1.5, ex < ey ? ex : ey);
            c.Set(x, y, kStoneRamp, (joint ? 0.35 : 0.64) + 0.16 * (grain - 0.5),
                  joint ? 0.4 : 1.2 + 0.4 * round);
            return;
        }
        const int lx = x - 6; // 0..51, five planks
        const int plank = lx * 5 / 52;
        const int u = lx - plank * 52 / 5;
        const double own = ArtUnit(static_cast<uint32_t>(plank), 8, 83);
        const double g = Grain(y, x, 85 + static_cast<uint32_t>(plank), true);
        const double fine = StretchedNoise(x, y, 32, 4, kTexSide, 87);
        double tone = 0.56 + 0.12 * (own - 0.5) + 0.12 * (g - 0.5) + 0.08 * (fine - 0.5);
        double h = 0.6;
        if (u == 0) {
            tone = 0.16;
            h = 0.1;
        }
        if (y == 6 || y == 7) {
            tone -= 0.18; // shadow under the lintel
        }
        // Two strap hinges from the left, each with three rivets.
        const bool strap = (y >= 16 && y <= 19) || (y >= 46 && y <= 49);
        if (strap && x <= 46) {
            const int sy = y >= 46 ? y - 46 : y - 16;
            const bool rivet = (x % 12 == 9 || x % 12 == 10) && (sy == 1 || sy == 2);
            const double tip = x >= 44 ? 0.1 : 0.0;
            c.Set(x, y, kGreyRamp, (rivet ? 0.66 : 0.44) + (sy == 0 ? 0.10 : 0.0) - tip,
                  rivet ? 2.4 : 1.4);
            return;
        }
        // The ring pull and its plate.
        const double dx = x - 49.5;
        const double dy = y - 33.5;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r >= 3.0 && r <= 5.0 && y >= 32) {
            c.Set(x, y, kGoldRamp, 0.78 - 0.05 * (y - 33), 2.0);
            return;
        }
        if (std::fabs(dx) <= 2.0 && std::fabs(dy + 1.0) <= 2.0) {
            c.Set(x, y, kGoldRamp, 0.60, 1.6);
            return;
        }
        c.Set(x, y, kWoodRamp, tone, h);
    });
    return Bake(c, 0.20);
}

// 13: a bookshelf: two shelves of books in many colours in a wooden case.
std::vector<uint8_t> Books() {
    Canvas c;
    const Ramp bookRamps[6] = {kBrickRamp, kMossRamp,   kSteelRamp,
                               kWoodRamp,  kVioletRamp, kBrickRamp};
    ForEachTexel([&](int x, int y) {
        const double grain = Grain(x, y, 131, false);
        c.Set(x, y, kWoodRamp, 0.58 + 0.10 * (grain - 0.5), 1.0);
    });
    // Case sides (x 0..2, 61..63), top, middle shelf and bottom boards.
    const int shelfTop[2] = {3, 33};
    for (int s = 0; s < 2; ++s) {
        const int top = shelfTop[s];
        const int bottom = top + 26; // books stand on row bottom
        for (int y = top; y <= bottom; ++y) {
            for (int x = 3; x <= 60; ++x) {
                const double back = 0.14 + 0.10 * (y - top) / 26.0;
                c.Set(x, y, kWoodRamp, back, 0.0);
            }
        }
        int x = 3;
        uint32_t n = 0;
        while (x <= 59) {
            const uint32_t key = static_cast<uint32_t>(s) * 64u + n;
            int w = 3 + static_cast<int>(ArtHash(key, 1, 133) % 4);
            if (x + w > 61) {
                w = 61 - x;
            }
            const int tall = 17 + static_cast<int>(ArtHash(key, 2, 133) % 8);
            const Ramp ramp = bookRamps[ArtHash(key, 3, 133) % 6];
            const double own = 0.55 + 0.25 * ArtUnit(key, 4, 133);
            const bool banded = ArtHash(key, 5, 133) % 3 != 0;
            for (int u = 0; u < w; ++u) {
                const double across = w > 1 ? static_cast<double>(u) / (w - 1) : 0.5;
                const double round = 1.0 - 2.0 * std::fabs(across - 0.4);
                for (int y = bottom - tall + 1; y <= bottom; ++y) {
                    const int fromTop = y - (bottom - tall + 1);
                    const bool band =
                        banded && (fromTop == 2 || fromTop == 3 || fromTop == tall - 4);
                    if (band) {
                        c.Set(x + u, y, kGoldRamp, 0.50 + 0.25 * round, 1.2);
                    } else {
                        c.Set(x + u, y, ramp, own + 0.18 * (round - 0.5), 1.0 + 0.3 * round);
                    }
                }
            }
            x += w;
            ++n;
        }
        // The shelf board under the books: its front edge catches the light.
        for (int x2 = 0; x2 < kTexSide; ++x2) {
            const int board = bottom + 1;
            c.Set(x2, board, kWoodRamp, 0.78, 1.5);
            c.Set(x2, board + 1, kWoodRamp, 0.62, 1.5);
            c.Set(x2, board + 2, kWoodRamp, 0.48, 1.3);
            if (board + 3 < kTexSide && board + 3 != shelfTop[1]) {
                c.Set(x2, board + 3, kWoodRamp, 0.38, 1.2);
            }
        }
    }
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < kTexSide; ++x) {
            c.Set(x, y, kWoodRamp, 0.64 - 0.08 * y, 1.5);
        }
    }
    return Bake(c, 0.16);
}

// ---------------------------------------------------------------- metal
// A dome of radius r around (cx, cy): 0 outside, up to 1 in the middle.
double Dome(double x, double y, double cx, double cy, double r) {
    const double dx = x - cx;
    const double dy = y - cy;
    const double d2 = (dx * dx + dy * dy) / (r * r);
    return d2 >= 1.0 ? 0.0 : std::sqrt(1.0 - d2);
}

// 4: blue steel panels with bevelled edges and rivets.
std::vector<uint8_t> Metal() {
    Canvas c;
    ForEachTexel([&](int x, int y) {
        const int u = x % 32;
        const int v = y % 32;
        const int panel = (y / 32) * 2 + (x / 32);
        const double brushed = StretchedNoise(x, y, 2, 32, kTexSide, 41);
        const double cloud = Noise(x, y, 4, 2, 43);
        const int e = std::min(std::min(u, 31 - u), std::min(v, 31 - v));
        double h = 1.0;
        double tone = 0.62 + 0.06 * (panel % 2) + 0.08 * (brushed - 0.5) + 0.10 * (cloud - 0.5);
        if (e == 0) {
            tone = 0.18;
            h = 0.0;
        } else if (e <= 3) {
            h = 1.0 + 0.5 * (e - 1); // raised rim
        } else {
            h = 2.0;
        }
        // Rivets along the rim, every 8 pixels.
        double rivet = 0.0;
        for (int k = 0; k < 4; ++k) {
            const double p = 4.0 + 8.0 * k;
            rivet = std::max(rivet, Dome(u, v, p, 2.0, 1.6));
            rivet = std::max(rivet, Dome(u, v, p, 29.0, 1.6));
            rivet = std::max(rivet, Dome(u, v, 2.0, p, 1.6));
            rivet = std::max(rivet, Dome(u, v, 29.0, p, 1.6));
        }
        if (rivet > 0.0) {
            h += 1.6 * rivet;
            tone += 0.05;
        }
        c.Set(x, y, kSteelRamp, tone, h);
    });
    return Bake(c, 0.16);
}

// 16: a computer panel: a screen of glowing lines, a row of lamps, vents.
std::vector<uint8_t> Tech() {
    Canvas c;
    ForEachTexel([&](int x, int y) {
        const double cloud = Noise(x, y, 4, 2, 161);
        const int e = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
        double tone = 0.46 + 0.08 * (cloud - 0.5);
        double h = e == 0 ? 0.0 : (e == 1 ? 1.0 : 1.5);
        if (e == 0) {
            tone = 0.16;
        }
        c.Set(x, y, kSteelRamp, tone, h);
    });
    // Screen: glass x 7..56, y 6..29, in a sunk bezel.
    for (int y = 4; y <= 31; ++y) {
        for (int x = 5; x <= 58; ++x) {
            const bool glass = x >= 7 && x <= 56 && y >= 6 && y <= 29;
            if (!glass) {
                c.Set(x, y, kSteelRamp, 0.30, 0.6);
                continue;
            }
            // Lines of text: words of one to four letters, two pixels each.
            const int line = (y - 8) / 3;
            const bool textRow = y >= 8 && y <= 26 && (y - 8) % 3 != 2;
            const int lineEnd =
                26 + static_cast<int>(ArtHash(static_cast<uint32_t>(line), 1, 163) % 28);
            bool lit = false;
            int wx = 10;
            for (uint32_t word = 0; textRow && wx < lineEnd && wx <= x; ++word) {
                const int letters =
                    1 + static_cast<int>(ArtHash(word, static_cast<uint32_t>(line), 165) % 4);
                const int end = wx + 3 * letters - 1;
                if (x < end && x < lineEnd && (x - wx) % 3 != 2) {
                    lit = true;
                }
                wx = end + 3;
            }
            const double scan = 0.04 * (y % 2);
            c.Set(x, y, kGlowRamp, lit ? 0.90 : 0.22 + scan + 0.05 * (x - 7) / 50.0, 0.0);
        }
    }
    // Lamps: 8 squares of 4 x 4 on y 35..38.
    const Ramp lampRamps[4] = {kGlowRamp, kGoldRamp, kBrickRamp, kMossRamp};
    for (int k = 0; k < 8; ++k) {
        const int x0 = 7 + 6 * k;
        const Ramp ramp = lampRamps[ArtHash(static_cast<uint32_t>(k), 7, 167) % 4];
        const bool on = ArtHash(static_cast<uint32_t>(k), 9, 167) % 3 != 0;
        for (int y = 34; y <= 39; ++y) {
            for (int x = x0 - 1; x <= x0 + 4; ++x) {
                const bool ring = y == 34 || y == 39 || x == x0 - 1 || x == x0 + 4;
                if (ring) {
                    c.Set(x, y, kSteelRamp, 0.28, 0.8);
                } else {
                    const double d = Dome(x, y, x0 + 1.5, 36.5, 2.5);
                    c.Set(x, y, ramp, (on ? 0.70 : 0.30) + 0.25 * d, 1.0 + d);
                }
            }
        }
    }
    // Vents: slots of 2 rows, x 8..55, y 44..57.
    for (int y = 44; y <= 57; ++y) {
        for (int x = 8; x <= 55; ++x) {
            const int s = (y - 44) % 4;
            if (s == 0 || s == 1) {
                c.Set(x, y, kSteelRamp, s == 0 ? 0.14 : 0.22, 0.0);
            }
        }
    }
    return Bake(c, 0.18);
}

// ---------------------------------------------------------------- stone finishes
// 6: white marble slabs, a wall high and polished, with soft grey veins.
std::vector<uint8_t> Marble() {
    Canvas c;
    ForEachTexel([&](int x, int y) {
        const double turb = Noise(x, y, 2, 4, 61);
        const double d = FromInteger((x + 2.0 * y) / 32.0 + 2.4 * turb);
        const double broad = 1.0 - Smooth(0.0, 0.16, d);
        const double core = 1.0 - Smooth(0.0, 0.05, d);
        const double fine =
            1.0 -
            Smooth(0.0, 0.05, FromInteger((2.0 * x - y) / 64.0 + 1.7 * Noise(x, y, 4, 3, 63)));
        const double cloud = Noise(x, y, 4, 3, 65);
        const bool seam = x % 32 == 0;
        double tone = 0.93 + 0.08 * (cloud - 0.5) - 0.16 * broad - 0.14 * core - 0.08 * fine;
        if (seam) {
            tone = 0.70;
        }
        c.Set(x, y, kStoneRamp, tone, seam ? 0.0 : 1.0);
    });
    return Bake(c, 0.10);
}

// 7: glazed tiles, white and blue in a chequer, the white ones with a blue lozenge.
std::vector<uint8_t> Tiles() {
    Canvas c;
    ForEachTexel([&](int x, int y) {
        const int u = x % 16;
        const int v = y % 16;
        const bool white = ((x / 16) + (y / 16)) % 2 == 0;
        const double cloud = Noise(x, y, 8, 2, 71);
        if (u < 2 || v < 2) {
            c.Set(x, y, kStoneRamp, 0.62 + 0.06 * (cloud - 0.5), 0.0);
            return;
        }
        const int e = std::min(std::min(u - 2, 15 - u), std::min(v - 2, 15 - v));
        const double h = Smooth(-0.5, 2.0, e);
        const double glaze = 0.08 * (1.0 - (u + v - 4) / 26.0);
        const double dx = std::fabs(u - 8.5);
        const double dy = std::fabs(v - 8.5);
        if (white && dx + dy <= 4.0) {
            c.Set(x, y, kSteelRamp, 0.66 + glaze + 0.06 * (cloud - 0.5), h);
        } else if (white) {
            c.Set(x, y, kStoneRamp, 0.90 + glaze + 0.05 * (cloud - 0.5), h);
        } else {
            c.Set(x, y, kSteelRamp, 0.62 + glaze + 0.08 * (cloud - 0.5), h);
        }
    });
    return Bake(c, 0.14);
}

// 11: an ornate gold panel: a frame and four bosses, each in a ring and a lozenge.
std::vector<uint8_t> Gold() {
    Canvas c;
    ForEachTexel([&](int x, int y) {
        const int u = x % 32;
        const int v = y % 32;
        const int e = std::min(std::min(u, 31 - u), std::min(v, 31 - v));
        const double dx = u - 15.5;
        const double dy = v - 15.5;
        const double r = std::sqrt(dx * dx + dy * dy);
        double h = 0.3;
        if (e <= 3) {
            h = 1.2 - 0.45 * std::fabs(e - 1.5);
        }
        h += 1.3 * Dome(u, v, 15.5, 15.5, 5.5);
        h += 0.8 * (1.0 - Smooth(0.0, 1.3, std::fabs(r - 8.5)));
        const double diamond = std::fabs(dx) + std::fabs(dy);
        h += 0.6 * (1.0 - Smooth(0.0, 1.2, std::fabs(diamond - 12.0)));
        const double cloud = Noise(x, y, 8, 2, 111);
        c.Set(x, y, kGoldRamp, 0.72 + 0.06 * (cloud - 0.5) + 0.08 * h / 2.6, h);
    });
    return Bake(c, 0.36);
}

// 14: a green hedge: overlapping leaves over dark hollows.
std::vector<uint8_t> Hedge() {
    Canvas c;
    // Leaf shapes: the long axis of each leaf points along one of these.
    const double axes[6][2] = {{1.0, 0.0}, {0.8, 0.6},  {0.6, 0.8},
                               {0.0, 1.0}, {-0.6, 0.8}, {-0.8, 0.6}};
    ForEachTexel([&](int x, int y) {
        const double hollow = Noise(x, y, 4, 2, 141);
        double bestZ = -1.0;
        double bestTone = 0.18 + 0.12 * hollow;
        double bestH = 0.0;
        const int cx0 = x / 8;
        const int cy0 = y / 8;
        for (int gy = cy0 - 1; gy <= cy0 + 1; ++gy) {
            for (int gx = cx0 - 1; gx <= cx0 + 1; ++gx) {
                const uint32_t cellX = static_cast<uint32_t>(gx & 7);
                const uint32_t cellY = static_cast<uint32_t>(gy & 7);
                for (uint32_t k = 0; k < 3; ++k) {
                    const uint32_t key = cellY * 8u + cellX;
                    const double lx = gx * 8 + 8.0 * ArtUnit(key, 10 + k, 143);
                    const double ly = gy * 8 + 8.0 * ArtUnit(key, 20 + k, 143);
                    const double* axis = axes[ArtHash(key, 30 + k, 143) % 6];
                    const double dx = x - lx;
                    const double dy = y - ly;
                    const double along = dx * axis[0] + dy * axis[1];
                    const double across = -dx * axis[1] + dy * axis[0];
                    const double d = (along * along) / 20.0 + (across * across) / 7.0;
                    if (d >= 1.0) {
                        continue;
                    }
                    const double z = ArtUnit(key, 40 + k, 143);
                    if (z > bestZ) {
                        bestZ = z;
                        const double bulge = std::sqrt(1.0 - d);
                        const double lit = -(dx + dy) / 9.0; // upper-left half brighter
                        bestTone = 0.50 + 0.30 * z + 0.10 * bulge + 0.08 * lit;
                        bestH = 0.8 + 0.8 * z + 0.6 * bulge;
                    }
                }
            }
        }
        c.Set(x, y, kMossRamp, bestTone, bestH);
    });
    return Bake(c, 0.12);
}

} // namespace

const TextureArt kTextureArt[kWallTextures] = {
    {1, "brick", Brick},    {2, "stone", Stone},  {3, "planks", Planks},
    {4, "metal", Metal},    {5, "moss", Moss},    {6, "marble", Marble},
    {7, "tiles", Tiles},    {8, "door", Door},    {9, "window", Window},
    {10, "banner", Banner}, {11, "gold", Gold},   {12, "rock", Rock},
    {13, "books", Books},   {14, "hedge", Hedge}, {15, "sandstone", Sandstone},
    {16, "tech", Tech},
};

namespace {
const TextureArt* FindTexture(int wall) {
    for (const TextureArt& art : kTextureArt) {
        if (art.wall == wall) {
            return &art;
        }
    }
    return nullptr;
}
} // namespace

std::vector<uint8_t> MakeTexture(int wall) {
    const TextureArt* art = FindTexture(wall);
    return art != nullptr ? art->make() : std::vector<uint8_t>(kTexBytes, 2);
}

const char* TextureName(int wall) {
    const TextureArt* art = FindTexture(wall);
    return art != nullptr ? art->name : "";
}
