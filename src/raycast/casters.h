// casters.h: the grid-line ray casters.
//
// CastXLines and CastYLines walk a ray across the x-lines or y-lines until a
// marked segment, and leave the crossing in the hit record.
#pragma once

#include <cstdint>

extern int16_t xLineHitX; // x of the x-line hit (a multiple of 64)
extern int32_t xLineHitY; // 16.16 y where the ray crosses it
extern int16_t yLineHitY; // y of the y-line hit (a multiple of 64)
extern int32_t yLineHitX; // 16.16 x where the ray crosses it

// The xzWalls byte of the first marked x-line segment on the ray, or 0 when the
// ray leaves the map. Never called for angles 480 and 1440. Called by CastFrame
// and ProbeWall.
uint8_t CastXLines(int16_t x, int16_t y, int16_t angle);
// The same for y-lines and yzWalls. Never called for angles 0 and 960.
uint8_t CastYLines(int16_t x, int16_t y, int16_t angle);
// Hit record back to zero. Called by tests.
void ResetCasters();

// The length of a ray that has no hit yet: the largest signed 32-bit value.
inline constexpr int32_t kNoHit = 0x7FFFFFFF;

// The length of a ray to a hit: ((hit - origin) * distFactor) >> 14, the
// difference in 16 bits widened with its sign, the product's low 32 bits, an
// arithmetic shift. Used by CastFrame and ProbeWall.
inline int32_t RayLength(int16_t hit, int16_t origin, int32_t distFactor) {
    const int32_t delta = static_cast<int16_t>(static_cast<uint16_t>(hit - origin));
    const uint32_t product = static_cast<uint32_t>(delta) * static_cast<uint32_t>(distFactor);
    return static_cast<int32_t>(product) >> 14;
}

// A ray length seen through a view correction, rounded to distance-index units:
// (length * correction + 2^19) >> 20 in 64-bit unsigned arithmetic, so that a
// long sightline never wraps to a short one. Wherever the product fits in 32
// bits this is the 32-bit result. Used by CastFrame and ProbeWall.
inline uint32_t CorrectedDistance(int32_t length, int32_t correction) {
    const uint64_t product = static_cast<uint64_t>(static_cast<uint32_t>(length)) *
                             static_cast<uint64_t>(static_cast<uint32_t>(correction));
    return static_cast<uint32_t>((product + 0x80000u) >> 20);
}
