// frame.h: the frame caster.
//
// Casts one ray per screen column from the player and fills the column table
// with the nearer hit's wall, texture column and distance index.
#pragma once

#include <cstdint>

struct ColumnEntry {
    int16_t wall;      // grid byte & 63; 0 where the ray met no wall
    int16_t texColumn; // 0..63
    int16_t distIndex; // 10..2047
};

inline constexpr int kColumns = 320;
// The range of a distance index in the column table.
inline constexpr int16_t kNearestDistance = 10;
inline constexpr int16_t kFarthestDistance = 2047;
extern ColumnEntry columns[kColumns];

// Fills columns for the player's view, then DrawColumns. Called by RunProgram
// for the first frame and by RunLoop once a pass.
void CastFrame();
// Fills columns only, without drawing. Called by CastFrame; tests and benchmarks.
void CastColumns();
// Column table back to zero. Called by tests.
void ResetFrame();
