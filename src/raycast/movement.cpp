// movement.cpp: the forward and backward steps and their wall probe.
//
// A step probes along its direction of motion; a wall ahead drops the step's
// component that runs into it and the remaining axis is probed on its own,
// which makes the player slide along walls met at a slant.
#include "raycast/movement.h"

#include "init/map.h"
#include "init/tables.h"
#include "main/driver.h"
#include "raycast/casters.h"

namespace {

constexpr int16_t kCentreColumn = 160;

int16_t Low16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

// Whether a position lies in a solid cell or outside the map. A step's
// components are the direction vector's rounded down, so a step that the
// probe's ray let pass close by a wall's corner can end exactly on the wall's
// face; from there the next probe starts at the line beyond the face and
// would let the player into the wall. A step that would end in a solid cell
// is therefore not taken; every other step is exactly the probe's outcome.
bool SolidCell(int16_t x, int16_t y) {
    if (map == nullptr) {
        return false;
    }
    return x < 0 || x >= 4096 || y < 0 || y >= 4096 || map[(x >> 6) + (y >> 6) * 64] != 0;
}

void Step(int16_t direction, bool forward) {
    int16_t sx = Low16(stepX >> 12);
    int16_t sy = Low16(stepY >> 12);
    int16_t r = ProbeWall(playerX, playerY, direction);
    if (r == 1) {
        sx = 0;
        r = ProbeWall(playerX, playerY, direction >= 960 ? 1440 : 480);
    }
    if (r == 2) {
        sy = 0;
        r = ProbeWall(playerX, playerY, (direction > 1440 || direction < 480) ? 0 : 960);
    }
    if (r == 0) {
        const int32_t sign = forward ? 1 : -1;
        const int16_t x = Low16(playerX + sign * sx);
        const int16_t y = Low16(playerY + sign * sy);
        if (!SolidCell(x, y)) {
            playerX = x;
            playerY = y;
        }
    }
}

} // namespace

int16_t ProbeWall(int16_t x, int16_t y, int16_t angle) {
    int32_t length = kNoHit;
    int16_t result = 0;
    if (angle != 480 && angle != 1440) {
        if (CastXLines(x, y, angle) != 0) {
            length = RayLength(xLineHitX, x, xDistTable[angle]);
            result = 1;
        }
    }
    if (angle != 0 && angle != 960) {
        if (CastYLines(x, y, angle) != 0) {
            const int32_t lengthY = RayLength(yLineHitY, y, yDistTable[angle]);
            if (static_cast<uint32_t>(lengthY) < static_cast<uint32_t>(length)) {
                length = lengthY;
                result = 2;
            }
        }
    }
    if (result != 0 && CorrectedDistance(length, viewCorrection[kCentreColumn]) > kProbeThreshold) {
        result = 0;
    }
    return result;
}

void StepForward() {
    Step(playerAngle, true);
}

void StepBackward() {
    int16_t direction = static_cast<int16_t>(playerAngle + 960);
    if (direction >= 1920) {
        direction = static_cast<int16_t>(direction - 1920);
    }
    Step(direction, false);
}
