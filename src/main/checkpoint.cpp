// checkpoint.cpp: the engine's state kept and put back (checkpoint.h).
#include "main/checkpoint.h"

#include <cstring>

#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "view/view.h"

// Copies the main loop's state between the globals of several modules and one EngineState supplied
// by the caller. Save and restore mirror each other: a field missing from either would keep its
// later value after going back.
void SaveEngineState(EngineState* state) {
    state->frameCount = frameCount;
    state->reportFrames = reportFrames;
    state->playerX = playerX;
    state->playerY = playerY;
    state->playerAngle = playerAngle;
    state->stepX = stepX;
    state->stepY = stepY;
    state->ceilingColour = ceilingColour;
    state->floorColour = floorColour;
    state->darkness = darkness;
    state->scanCode = scanCode;
    state->passScan = passScan;
    std::memcpy(state->columns, columns, sizeof columns);
    state->xLineHitX = xLineHitX;
    state->xLineHitY = xLineHitY;
    state->yLineHitY = yLineHitY;
    state->yLineHitX = yLineHitX;
    state->keyboardPort = keyboardPort;
    state->framesShown = FramesShown();
}

void RestoreEngineState(const EngineState& state) {
    // RunLoop raises both counts only after CastFrame returns, so a state kept inside the tenth
    // pass's CastFrame holds 9, and the increment that follows makes it 10.
    frameCount = state.frameCount;
    reportFrames = state.reportFrames;
    playerX = state.playerX;
    playerY = state.playerY;
    playerAngle = state.playerAngle;
    // Copied with the angle, so SetDirection need not run again.
    stepX = state.stepX;
    stepY = state.stepY;
    ceilingColour = state.ceilingColour;
    floorColour = state.floorColour;
    darkness = state.darkness;
    scanCode = state.scanCode;
    passScan = state.passScan;
    std::memcpy(columns, state.columns, sizeof columns);
    xLineHitX = state.xLineHitX;
    xLineHitY = state.xLineHitY;
    yLineHitY = state.yLineHitY;
    yLineHitX = state.yLineHitX;
    // Kept apart from scanCode because they can differ: after Up is released the port holds 0xC8
    // and scanCode 0.
    keyboardPort = state.keyboardPort;
    SetFramesShown(state.framesShown);
}
