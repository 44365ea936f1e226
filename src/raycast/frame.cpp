// frame.cpp: the frame caster.
#include "raycast/frame.h"

#include <cstring>

#include "init/tables.h"
#include "main/driver.h"
#include "raycast/casters.h"
#include "render/renderer.h"

ColumnEntry columns[kColumns];

namespace {
constexpr int16_t kHalfScreen = 160;
} // namespace

void CastColumns() {
    int16_t angle = static_cast<int16_t>(playerAngle - kHalfScreen);
    if (angle < 0) {
        angle = static_cast<int16_t>(angle + kFullTurn);
    }
    for (int i = 0; i < kColumns; ++i) {
        int32_t length = kNoHit;
        uint8_t wall = 0;
        int16_t texColumn = 0;
        // Angles along the y-axis never meet an x-line, and the reverse.
        if (angle != 480 && angle != 1440) {
            wall = CastXLines(playerX, playerY, angle);
            if (wall != 0) {
                texColumn = static_cast<int16_t>((static_cast<uint32_t>(xLineHitY) >> 16) & 63);
                if (xLineHitX < playerX) {
                    texColumn = static_cast<int16_t>(63 - texColumn);
                }
                length = RayLength(xLineHitX, playerX, xDistTable[angle]);
            }
        }
        if (angle != 0 && angle != 960) {
            const uint8_t yWall = CastYLines(playerX, playerY, angle);
            if (yWall != 0) {
                int16_t yColumn =
                    static_cast<int16_t>((static_cast<uint32_t>(yLineHitX) >> 16) & 63);
                if (yLineHitY > playerY) {
                    yColumn = static_cast<int16_t>(63 - yColumn);
                }
                const int32_t yLength = RayLength(yLineHitY, playerY, yDistTable[angle]);
                // Unsigned: a negative length counts as a very long one. A tie keeps the x-line.
                if (static_cast<uint32_t>(yLength) < static_cast<uint32_t>(length)) {
                    length = yLength;
                    wall = yWall;
                    texColumn = yColumn;
                }
            }
        }
        ColumnEntry& entry = columns[i];
        if (wall != 0) {
            uint32_t d = CorrectedDistance(length, viewCorrection[i]);
            const uint32_t nearest = kNearestDistance, farthest = kFarthestDistance;
            d = d < nearest ? nearest : d > farthest ? farthest : d;
            entry.wall = static_cast<int16_t>(wall & 63);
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

void ResetFrame() {
    std::memset(columns, 0, sizeof columns);
}
