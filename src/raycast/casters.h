// casters.h: the grid-line ray casters.
//
// CastXLines and CastYLines walk a ray across the x-lines or y-lines until a
// marked segment, and leave the crossing in the hit record; CastNearer casts
// both and keeps the nearer hit, for the frame caster and the wall probe.
#pragma once

#include <cstdint>

#include "init/tables.h"

extern int16_t xLineHitX; // x of the x-line hit (a multiple of 64)
extern int32_t xLineHitY; // 16.16 y where the ray crosses it
extern int16_t yLineHitY; // y of the y-line hit (a multiple of 64)
extern int32_t yLineHitX; // 16.16 x where the ray crosses it

// The xzWalls byte of the first marked x-line segment on the ray, or 0 when the
// ray leaves the map. Never called for angles along the y-axis (a quarter and
// three quarters of a turn). Called by CastNearer.
uint8_t CastXLines(int16_t x, int16_t y, int16_t angle);
// The same for y-lines and yzWalls. Never called for angles along the x-axis
// (0 and a half turn).
uint8_t CastYLines(int16_t x, int16_t y, int16_t angle);
// Hit record back to zero. Called by tests.
void ResetCasters();

// One line a caster's walk crossed, in the order it crossed them: the line (a
// multiple of 64), the 16.16 crossing along it, the grid index read and the
// byte found there (0 for an open segment; the walk's last crossing holds the
// hit, unless the ray left the map).
struct LineCrossing {
    int16_t line;
    int32_t cross;
    int32_t index;
    uint8_t byte;
};
// A walk crosses at most 65 lines.
inline constexpr int kMaxCrossings = 65;
struct CasterWalk {
    LineCrossing crossings[kMaxCrossings];
    int count;
};
// CastXLines and CastYLines, the very same walks, with every line crossed kept
// in *walk: for showing how a column was cast. Same result and hit record.
uint8_t TraceXLines(int16_t x, int16_t y, int16_t angle, CasterWalk* walk);
uint8_t TraceYLines(int16_t x, int16_t y, int16_t angle, CasterWalk* walk);

// The length of a ray that has no hit yet: the largest signed 32-bit value.
inline constexpr int32_t kNoHit = 0x7FFFFFFF;

// The length of a ray to a hit: ((hit - origin) * distFactor) >> 14, the
// difference in 16 bits widened with its sign, the product's low 32 bits, an
// arithmetic shift.
inline int32_t RayLength(int16_t hit, int16_t origin, int32_t distFactor) {
    const int32_t delta = static_cast<int16_t>(static_cast<uint16_t>(hit - origin));
    const uint32_t product = static_cast<uint32_t>(delta) * static_cast<uint32_t>(distFactor);
    return static_cast<int32_t>(product) >> 14;
}

// A ray length seen through a view correction, rounded to distance-index units:
// (length * correction + 2^19) >> 20 in 64-bit unsigned arithmetic, so that a
// long sightline never wraps to a short one. Wherever the product fits in 32
// bits this is the 32-bit result.
inline uint32_t CorrectedDistance(int32_t length, int32_t correction) {
    const uint64_t product = static_cast<uint64_t>(static_cast<uint32_t>(length)) *
                             static_cast<uint64_t>(static_cast<uint32_t>(correction));
    return static_cast<uint32_t>((product + 0x80000u) >> 20);
}

// The line set a ray's nearer hit lies on, or none.
enum WallLines : int16_t { kNoWall = 0, kXLineWall = 1, kYLineWall = 2 };

struct NearerHit {
    WallLines lines; // kNoWall: the ray met no wall on either line set
    uint8_t wall;    // the grid byte of the hit
    int32_t length;  // RayLength of the hit
};

// Casts a ray from (x, y) along `angle` across both line sets and keeps the
// nearer hit; a tie keeps the x-line. The hit record holds both casts'
// crossings. Used by CastColumns and ProbeWall.
inline NearerHit CastNearer(int16_t x, int16_t y, int16_t angle) {
    NearerHit hit{kNoWall, 0, kNoHit};
    // Angles along the y-axis never meet an x-line, and the reverse.
    if (angle != kQuarterTurn && angle != kThreeQuarterTurn) {
        const uint8_t wall = CastXLines(x, y, angle);
        if (wall != 0) {
            hit = {kXLineWall, wall, RayLength(xLineHitX, x, xDistTable[angle])};
        }
    }
    if (angle != 0 && angle != kHalfTurn) {
        const uint8_t wall = CastYLines(x, y, angle);
        if (wall != 0) {
            const int32_t length = RayLength(yLineHitY, y, yDistTable[angle]);
            // Unsigned: a negative length counts as a very long one.
            if (static_cast<uint32_t>(length) < static_cast<uint32_t>(hit.length)) {
                hit = {kYLineWall, wall, length};
            }
        }
    }
    return hit;
}
