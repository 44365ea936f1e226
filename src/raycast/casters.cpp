// casters.cpp: the grid-line ray casters.
//
// Each walk starts at the first line ahead of the origin and advances one line
// (64 world units along its axis) per step, the crossing moving by the per-cell
// step of the direction. Positions on the lines are 16-bit; crossings are 16.16
// values whose sums wrap modulo 2^32.
#include "raycast/casters.h"

#include "init/map.h"
#include "init/tables.h"

int16_t xLineHitX = 0;
int32_t xLineHitY = 0;
int16_t yLineHitY = 0;
int32_t yLineHitX = 0;

namespace {

constexpr int16_t kLineMask = static_cast<int16_t>(0xFFC0);
constexpr int16_t kMapEdge = kMapSpan;
constexpr int32_t kMapEdgeFixed = kMapSpan << 16;

int16_t Add16(int16_t a, int16_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}

int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Negate32(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// slope * (line - origin) + (along << 16): the 16.16 crossing of the first line.
int32_t FirstCrossing(int32_t slope, int16_t line, int16_t origin, int16_t along) {
    const int32_t delta = static_cast<int16_t>(static_cast<uint16_t>(line - origin));
    const uint32_t product = static_cast<uint32_t>(slope) * static_cast<uint32_t>(delta);
    const uint32_t start = static_cast<uint32_t>(static_cast<int32_t>(along)) << 16;
    return static_cast<int32_t>(product + start);
}

// Each walk is written once, for a visitor that is told every line it
// crosses: the frame's casters pass one that does nothing, which the compiler
// removes, and the step-through of a column (TraceXLines, TraceYLines) one
// that keeps each crossing.
struct NoVisit {
    void operator()(int16_t, int32_t, int32_t, uint8_t) const {}
};

template <typename Visit>
inline uint8_t WalkXLines(int16_t x, int16_t y, int16_t angle, const Visit& visit) {
    int16_t line = static_cast<int16_t>(x & kLineMask);
    int16_t lineStep;
    int32_t crossStep;
    if (angle < kQuarterTurn || angle > kThreeQuarterTurn) {
        line = Add16(line, 64);
        lineStep = 64;
        crossStep = xStepTable[angle];
    } else {
        lineStep = -64;
        crossStep = Negate32(xStepTable[angle]);
    }
    int32_t crossY = FirstCrossing(tanTable[angle], line, x, y);
    while (line >= 0 && line <= kMapEdge && crossY >= 0 && crossY <= kMapEdgeFixed) {
        const int32_t rowIndex = (crossY >> 16) & kLineMask;
        const int32_t index = rowIndex + (line >> 6);
        const uint8_t b = xzWalls[index];
        visit(line, crossY, index, b);
        if (b != 0) {
            xLineHitX = line;
            xLineHitY = crossY;
            return b;
        }
        line = Add16(line, lineStep);
        crossY = Add32(crossY, crossStep);
    }
    return 0;
}

template <typename Visit>
inline uint8_t WalkYLines(int16_t x, int16_t y, int16_t angle, const Visit& visit) {
    int16_t line = static_cast<int16_t>(y & kLineMask);
    int16_t lineStep;
    int32_t crossStep;
    if (angle < kHalfTurn) {
        line = Add16(line, 64);
        lineStep = 64;
        crossStep = yStepTable[angle];
    } else {
        lineStep = -64;
        crossStep = Negate32(yStepTable[angle]);
    }
    int32_t crossX = FirstCrossing(cotTable[angle], line, y, x);
    while (crossX >= 0 && crossX <= kMapEdgeFixed && line >= 0 && line <= kMapEdge) {
        const int32_t index = (line & kLineMask) + (crossX >> 22);
        const uint8_t b = yzWalls[index];
        visit(line, crossX, index, b);
        if (b != 0) {
            yLineHitX = crossX;
            yLineHitY = line;
            return b;
        }
        crossX = Add32(crossX, crossStep);
        line = Add16(line, lineStep);
    }
    return 0;
}

// Keeps each crossing of a walk in a CasterWalk.
struct KeepCrossings {
    CasterWalk* walk;
    void operator()(int16_t line, int32_t cross, int32_t index, uint8_t b) const {
        if (walk->count < kMaxCrossings) {
            walk->crossings[walk->count++] = LineCrossing{line, cross, index, b};
        }
    }
};

} // namespace

// The casters' loops are the hot path of every frame: each caster starts on a
// cache line, so that its speed does not shift with what the linker places
// before it.
[[gnu::aligned(64)]] uint8_t CastXLines(int16_t x, int16_t y, int16_t angle) {
    return WalkXLines(x, y, angle, NoVisit{});
}

[[gnu::aligned(64)]] uint8_t CastYLines(int16_t x, int16_t y, int16_t angle) {
    return WalkYLines(x, y, angle, NoVisit{});
}

uint8_t TraceXLines(int16_t x, int16_t y, int16_t angle, CasterWalk* walk) {
    walk->count = 0;
    return WalkXLines(x, y, angle, KeepCrossings{walk});
}

uint8_t TraceYLines(int16_t x, int16_t y, int16_t angle, CasterWalk* walk) {
    walk->count = 0;
    return WalkYLines(x, y, angle, KeepCrossings{walk});
}

void ResetCasters() {
    xLineHitX = 0;
    xLineHitY = 0;
    yLineHitY = 0;
    yLineHitX = 0;
}
