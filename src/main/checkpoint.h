// checkpoint.h: the engine's state as a walk goes on, kept after a frame and
// put back, so that a walk watched goes back to an earlier frame from the
// nearest checkpoint before it rather than from its start.
//
// Kept is everything of the walk's that changes in the main loop: the
// driver's counts, the view (the player, the direction vector, the darkness
// and its colours), the latest scan code, the column table, the casters' hit
// records, the keyboard port and the frames shown. What ResetAll resets
// besides is made at start-up and only read in the loop (the tables, the
// map, the pictures, the palette, the shade tables), and the screen buffer
// and the frame are drawn whole each frame: they stay as they are, and the
// frame shown after a checkpoint is put back is the walk's own.
#pragma once

#include <cstdint>

#include "render/renderer.h"

struct EngineState {
    uint16_t frameCount;
    uint32_t reportFrames;
    int16_t playerX, playerY, playerAngle;
    int32_t stepX, stepY;
    uint8_t ceilingColour, floorColour;
    int16_t darkness;
    uint8_t scanCode;
    uint8_t passScan;
    ColumnEntry columns[kColumns];
    int16_t xLineHitX, yLineHitY;
    int32_t xLineHitY, yLineHitX;
    uint8_t keyboardPort;
    uint64_t framesShown;
};

// The state after the frame just shown (called from the frame hook, before
// the next pass's keys are typed).
void SaveEngineState(EngineState* state);
// Puts the state back: the frame hook that returns next returns as it did
// after the frame the state was kept at, and the walk goes on from there.
void RestoreEngineState(const EngineState& state);
