// art_title.cpp: the title picture: the name in large gold letters over a dim
// stone wall, and a panel that lists the keys.
#include <algorithm>
#include <cstring>

#include "art/art.h"

namespace {

constexpr int W = kTitleWidth;
constexpr int H = kTitleHeight;

// Pixels are palette indices stored row by row, so (x, y) sits at y * W + x.
struct Picture {
    std::vector<uint8_t> px = std::vector<uint8_t>(W * H, 2);
    // Drops anything outside the picture, so the drawing routines may run past the edges without
    // checks of their own.
    void Put(int x, int y, uint8_t c) {
        if (x >= 0 && x < W && y >= 0 && y < H) {
            px[y * W + x] = c;
        }
    }
    uint8_t Get(int x, int y) const { return px[y * W + x]; }
};

// The ramp an index belongs to.
Ramp RampOf(uint8_t index) {
    for (const Ramp& r : kColourRamps) {
        if (index >= r.first && index < r.first + r.length) {
            return r;
        }
    }
    // An index outside the listed ramps becomes a ramp of length one, which makes Dim hand it back
    // unchanged unless it is 0.
    return Ramp{index, 1};
}

// An index moved `steps` down its ramp, stopping at the ramp's foot.
uint8_t Dim(uint8_t index, int steps) {
    const Ramp r = RampOf(index);
    // The ramp that starts at 0 stops at 2, so dimming never yields index 0 or 1. With that ramp,
    // index 5 moved 11 steps gives -6 and is raised to 2.
    const int floor = r.first == 0 ? 2 : r.first;
    const int v = index - steps;
    return static_cast<uint8_t>(v < floor ? floor : v);
}

// Each glyph row is one byte with its leftmost pixel in the top bit. Coordinates outside the 8 x 8
// cell read as unlit, which Name relies on for rows below the letters.
bool GlyphPixel(char ch, int gx, int gy) {
    if (gx < 0 || gx > 7 || gy < 0 || gy > 7) {
        return false;
    }
    return (Glyph(ch)[gy] & (0x80 >> gx)) != 0;
}

// Text in the 8 x 8 font at (x, y), with a one-pixel shadow below right.
void Text(Picture& p, int x, int y, const char* text, uint8_t colour, uint8_t shadow) {
    for (int i = 0; text[i] != '\0'; ++i) {
        // The shadow pass goes first so that the letter covers its own shadow. Going left to right
        // also lets the next letter cover the shadow column that spills into its cell.
        for (int gy = 0; gy < 8; ++gy) {
            for (int gx = 0; gx < 8; ++gx) {
                if (GlyphPixel(text[i], gx, gy)) {
                    p.Put(x + 8 * i + gx + 1, y + gy + 1, shadow);
                }
            }
        }
        for (int gy = 0; gy < 8; ++gy) {
            for (int gx = 0; gx < 8; ++gx) {
                if (GlyphPixel(text[i], gx, gy)) {
                    p.Put(x + 8 * i + gx, y + gy, colour);
                }
            }
        }
    }
}

void CentredText(Picture& p, int y, const char* text, uint8_t colour, uint8_t shadow) {
    const int width = static_cast<int>(std::strlen(text)) * 8;
    Text(p, (W - width) / 2, y, text, colour, shadow);
}

// The background: the stone block texture, dimmed, darker toward the edges.
void Wall(Picture& p) {
    const std::vector<uint8_t> stone = MakeTexture(2);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // The + 1 on the far half mirrors the two sides: distances run from W / 2 at the left
            // edge down to 1 at the middle, then from 1 back up.
            const int dx = x < W / 2 ? W / 2 - x : x - W / 2 + 1;
            const int dy = y < H / 2 ? H / 2 - y : y - H / 2 + 1;
            const int edge = (dx * 8) / (W / 2) + (dy * 8) / (H / 2); // 0..16
            // The mask repeats the texture every 64 pixels. Dimming runs from 11 steps at the
            // centre to 11 + 16 / 2 = 19 in the corners.
            p.Put(x, y, Dim(stone[(y & 63) * kTexSide + (x & 63)], 11 + edge / 2));
        }
    }
}

// The name, each font pixel drawn as a 5 x 5 block: gold that darkens from top
// to bottom, a lit upper edge, a dark outline and a drop shadow.
void Name(Picture& p, const char* name, int x0, int y0) {
    constexpr int S = 5;
    const int len = static_cast<int>(std::strlen(name));
    const auto on = [&](int x, int y) {
        // Needed because integer division rounds toward zero: an x three pixels left of the name
        // would give -3 / 5 = 0 and wrongly read as the first font column.
        if (x < x0 || y < y0) {
            return false;
        }
        const int i = (x - x0) / (8 * S);
        if (i >= len) {
            return false;
        }
        return GlyphPixel(name[i], ((x - x0) % (8 * S)) / S, (y - y0) / S);
    };
    const int right = x0 + len * 8 * S;
    const int bottom = y0 + 8 * S;
    // The margins leave room for the outline, 2 pixels on every side, and the shadow, up to 5
    // pixels right and down.
    for (int y = y0 - 3; y < bottom + 6; ++y) {
        for (int x = x0 - 3; x < right + 6; ++x) {
            if (on(x, y)) {
                const int row = y - y0; // 0..39
                double t = 0.92 - 0.42 * row / 40.0;
                // Any pixel within two of an unlit one above it gets full brightness, so strokes
                // inside a letter are lit too, not just the letter's top. Elsewhere row 20 gives
                // 0.92 - 0.21 = 0.71, less 0.2 on a stroke's last row.
                if (!on(x, y - 1) || !on(x, y - 2)) {
                    t = 1.0;
                } else if (!on(x, y + 1)) {
                    t -= 0.2;
                }
                p.Put(x, y, RampIndex(kGoldRamp, t));
                continue;
            }
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy) {
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    near = on(x + dx, y + dy);
                }
            }
            if (near) {
                p.Put(x, y, RampIndex(kWoodRamp, 0.08));
            } else if (on(x - 5, y - 5) || on(x - 4, y - 4) || on(x - 3, y - 3)) {
                p.Put(x, y, 2);
            }
        }
    }
}

// A dark panel with a bevelled gold frame.
void Panel(Picture& p, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Distance to the nearest side, which picks the band: 0 and 3 are dark lines, 1 and 2
            // the gold between them, and more than 3 the face.
            const int e = std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
            uint8_t c = RampIndex(kSteelRamp, 0.10 + 0.04 * (y - y0) / (y1 - y0));
            if (e == 0) {
                c = RampIndex(kWoodRamp, 0.05);
            } else if (e <= 2) {
                // Top and left are lit, and the second comparisons mitre the corners where light
                // meets dark. Near the top right, a pixel 1 down and 2 in is lit, while one 2 down
                // and 1 in is dark.
                const bool lit =
                    (y - y0 <= 2 && y - y0 <= x1 - x) || (x - x0 <= 2 && x - x0 <= y1 - y);
                c = RampIndex(kGoldRamp, lit ? 0.85 : 0.45);
            } else if (e == 3) {
                c = RampIndex(kWoodRamp, 0.05);
            }
            p.Put(x, y, c);
        }
    }
}

} // namespace

std::vector<uint8_t> MakeTitle() {
    Picture p;
    // Must come first, as it writes every pixel; the later layers are painted over it.
    Wall(p);
    Name(p, "raywalk", 20, 14);
    const uint8_t sub = RampIndex(kSteelRamp, 0.95);
    CentredText(p, 64, "a walk through a ray-cast world", sub, 2);

    Panel(p, 36, 82, 283, 186);
    const uint8_t key = RampIndex(kGoldRamp, 1.0);
    const uint8_t does = RampIndex(kStoneRamp, 1.0);
    const uint8_t shadow = 2;
    struct Line {
        const char* key;
        const char* does;
    };
    const Line lines[] = {
        {"Up / Down", "walk"}, {"Left / Right", "turn"}, {"+ / - or keypad", "darkness"},
        {"Esc", "quit"},       {"F12", "screenshot"},    {"Alt+Enter", "fullscreen"},
    };
    // Six rows 14 apart put the last at 94 + 5 * 14 = 164, inside the panel's bottom at 186. The
    // longest key text, 15 characters, ends at 48 + 120 = 168, short of the second column at 184.
    int y = 94;
    for (const Line& line : lines) {
        Text(p, 48, y, line.key, key, shadow);
        Text(p, 184, y, line.does, does, shadow);
        y += 14;
    }
    return p.px;
}
