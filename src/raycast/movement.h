// movement.h: the forward and backward steps with their wall probe.
#pragma once

#include <cstdint>

#include "raycast/casters.h"

inline constexpr uint32_t kProbeThreshold = 48; // distance-index units

// The line set of a wall within the threshold along `angle` (kXLineWall or
// kYLineWall), or kNoWall when the way is free.
WallLines ProbeWall(int16_t x, int16_t y, int16_t angle);
// One step along playerAngle, sliding along a wall in the way. Called by RunLoop (Up).
void StepForward();
// One step against playerAngle, sliding likewise. Called by RunLoop (Down).
void StepBackward();
