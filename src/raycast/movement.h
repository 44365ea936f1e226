// movement.h: the forward and backward steps with their wall probe.
#pragma once

#include <cstdint>

inline constexpr uint32_t kProbeThreshold = 48; // distance-index units

// 0 free, 1 blocked by an x-line wall, 2 by a y-line wall, within the threshold
// along `angle`. Called by StepForward and StepBackward.
int16_t ProbeWall(int16_t x, int16_t y, int16_t angle);
// One step along playerAngle, sliding along a wall in the way. Called by RunLoop (Up).
void StepForward();
// One step against playerAngle, sliding likewise. Called by RunLoop (Down).
void StepBackward();
