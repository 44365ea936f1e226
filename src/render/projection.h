// projection.h: the tables indexed by distance index and screen row.
#pragma once

#include <cstdint>

inline constexpr int kDistances = 2049; // distance index 0..2048
// The range of a wall's distance index, as the frame caster clamps it.
inline constexpr int16_t kNearestDistance = 10;
inline constexpr int16_t kFarthestDistance = 2047;

extern const int16_t projectionScale;  // 10000
extern int16_t wallHeight[kDistances]; // even, 0..1024
extern int32_t texStep[kDistances];    // 16.16 texels per screen row
extern uint16_t rowOffset[200];        // 320 * y; unsigned, as 63680 needs

// Fills the three tables. Called once by StartUp, after LoadTables.
void BuildProjection();
