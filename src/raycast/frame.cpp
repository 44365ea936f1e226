// frame.cpp: the frame caster.
#include "raycast/frame.h"

#include "init/tables.h"
#include "raycast/casters.h"
#include "render/projection.h"
#include "view/view.h"

namespace {
constexpr int16_t kHalfScreen = kColumns / 2;
constexpr int16_t kTexelMask = 63;

// The column loop is written once, for a visitor told what each column's ray
// found: the frame passes one that does nothing, which the compiler removes;
// CastColumnsNoting one that keeps it.
struct NoNote {
    void operator()(int, int16_t, const NearerHit&, uint32_t) const {}
};

template <typename Note>
inline void CastColumnsWith(const Note& note) {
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
            const uint32_t corrected = CorrectedDistance(hit.length, viewCorrection[i]);
            const uint32_t nearest = kNearestDistance, farthest = kFarthestDistance;
            const uint32_t d = corrected < nearest    ? nearest
                               : corrected > farthest ? farthest
                                                      : corrected;
            entry.wall = static_cast<int16_t>(hit.wall & 63);
            entry.texColumn = texColumn;
            entry.distIndex = static_cast<int16_t>(d);
            note(i, angle, hit, corrected);
        } else {
            // A ray that leaves the map: ceiling and floor only.
            entry = ColumnEntry{0, 0, kFarthestDistance};
            note(i, angle, hit, 0);
        }
        angle = static_cast<int16_t>(angle + 1);
        if (angle == kFullTurn) {
            angle = 0;
        }
    }
}

} // namespace

void CastColumns() {
    CastColumnsWith(NoNote{});
}

void CastColumnsNoting(ColumnCast casts[kColumns]) {
    CastColumnsWith([casts](int i, int16_t angle, const NearerHit& hit, uint32_t corrected) {
        ColumnCast& cast = casts[i];
        cast.angle = angle;
        cast.hit = hit;
        cast.corrected = corrected;
        // The crossing chosen, in 16.16 world units.
        cast.hitX = hit.lines == kXLineWall
                        ? static_cast<int32_t>(static_cast<uint32_t>(xLineHitX) << 16)
                        : yLineHitX;
        cast.hitY = hit.lines == kXLineWall
                        ? xLineHitY
                        : static_cast<int32_t>(static_cast<uint32_t>(yLineHitY) << 16);
        if (hit.lines == kNoWall) {
            cast.hitX = cast.hitY = 0;
        }
    });
}

void CastFrame() {
    CastColumns();
    DrawColumns();
}
