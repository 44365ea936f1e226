// movement.cpp: the forward and backward steps and their wall probe.
//
// A step probes along its direction of motion; a wall ahead drops the step's
// component that runs into it and the remaining axis is probed on its own,
// which makes the player slide along walls met at a slant.
#include "raycast/movement.h"

#include "init/map.h"
#include "init/tables.h"
#include "raycast/casters.h"
#include "render/renderer.h"
#include "view/view.h"

namespace {

constexpr int16_t kCentreColumn = kColumns / 2;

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
    return x < 0 || x >= kMapSpan || y < 0 || y >= kMapSpan ||
           map[(x >> 6) + (y >> 6) * mapWidth] != 0;
}

void Step(int16_t direction, bool forward) {
    int16_t sx = Low16(stepX >> 12);
    int16_t sy = Low16(stepY >> 12);
    WallLines r = ProbeWall(playerX, playerY, direction);
    if (r == kXLineWall) {
        // Blocked along x: probe along the y half of the direction alone.
        sx = 0;
        r = ProbeWall(playerX, playerY, direction >= kHalfTurn ? kThreeQuarterTurn : kQuarterTurn);
    }
    if (r == kYLineWall) {
        // Blocked along y: probe along the x half alone.
        sy = 0;
        r = ProbeWall(playerX, playerY,
                      (direction > kThreeQuarterTurn || direction < kQuarterTurn) ? 0 : kHalfTurn);
    }
    if (r == kNoWall) {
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

WallLines ProbeWall(int16_t x, int16_t y, int16_t angle) {
    const NearerHit hit = CastNearer(x, y, angle);
    if (hit.lines != kNoWall &&
        CorrectedDistance(hit.length, viewCorrection[kCentreColumn]) > kProbeThreshold) {
        return kNoWall;
    }
    return hit.lines;
}

void StepForward() {
    Step(playerAngle, true);
}

void StepBackward() {
    int16_t direction = static_cast<int16_t>(playerAngle + kHalfTurn);
    if (direction >= kFullTurn) {
        direction = static_cast<int16_t>(direction - kFullTurn);
    }
    Step(direction, false);
}
