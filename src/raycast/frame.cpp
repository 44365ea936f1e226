// frame.cpp: the frame caster.
#include "raycast/frame.h"

#include "init/tables.h"
#include "raycast/casters.h"
#include "render/projection.h"
#include "view/view.h"

namespace {
constexpr int16_t kHalfScreen = kColumns / 2;
constexpr int16_t kTexelMask = 63;
} // namespace

void CastColumns() {
    int16_t angle = static_cast<int16_t>(playerAngle - kHalfScreen);
    if (angle < 0) {
        angle = static_cast<int16_t>(angle + kFullTurn);
    }
    for (int i = 0; i < kColumns; ++i) {
        const NearerHit hit = CastNearer(playerX, playerY, angle);
        ColumnEntry& entry = columns[i];
        if (hit.lines != kNoWall) {
            // The texture column: the crossing's offset along the wall's line,
            // mirrored where the ray runs toward -x or toward +y, so that every
            // face shows its texture left to right.
            int16_t texColumn;
            if (hit.lines == kXLineWall) {
                texColumn =
                    static_cast<int16_t>((static_cast<uint32_t>(xLineHitY) >> 16) & kTexelMask);
                if (xLineHitX < playerX) {
                    texColumn = static_cast<int16_t>(kTexelMask - texColumn);
                }
            } else {
                texColumn =
                    static_cast<int16_t>((static_cast<uint32_t>(yLineHitX) >> 16) & kTexelMask);
                if (yLineHitY > playerY) {
                    texColumn = static_cast<int16_t>(kTexelMask - texColumn);
                }
            }
            uint32_t d = CorrectedDistance(hit.length, viewCorrection[i]);
            const uint32_t nearest = kNearestDistance, farthest = kFarthestDistance;
            d = d < nearest ? nearest : d > farthest ? farthest : d;
            entry.wall = static_cast<int16_t>(hit.wall & 63);
            entry.texColumn = texColumn;
            entry.distIndex = static_cast<int16_t>(d);
        } else {
            // A ray that leaves the map: ceiling and floor only.
            entry = ColumnEntry{0, 0, kFarthestDistance};
        }
        angle = static_cast<int16_t>(angle + 1);
        if (angle == kFullTurn) {
            angle = 0;
        }
    }
}

void CastFrame() {
    CastColumns();
    DrawColumns();
}
