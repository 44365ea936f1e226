// driver.cpp: the main routine, the main loop and the closing report.
#include "main/driver.h"

#include <cstdio>

#include "init/init.h"
#include "init/tables.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "raycast/frame.h"
#include "raycast/movement.h"

uint16_t frameCount = 0;
uint8_t passScan = 0;

// The closing report's count: frameCount wraps after 65536 frames (31 minutes
// at 35 frames a second), this one after 2^32.
uint32_t reportFrames = 0;

namespace {

constexpr int16_t kTurnStep = 32;

void Turn(int16_t delta) {
    int16_t angle = static_cast<int16_t>(playerAngle + delta);
    if (angle < 0) {
        angle = static_cast<int16_t>(angle + kFullTurn);
    } else if (angle >= kFullTurn) {
        angle = static_cast<int16_t>(angle - kFullTurn);
    }
    playerAngle = angle;
    SetDirection(playerAngle);
}

} // namespace

void DispatchCommand(uint8_t scan) {
    switch (scan) {
    case 0x48: // Up
        StepForward();
        break;
    case 0x50: // Down
        StepBackward();
        break;
    case 0x4B: // Left
        Turn(-kTurnStep);
        break;
    case 0x4D: // Right
        Turn(kTurnStep);
        break;
    case 0x4E: // keypad +: deeper darkness
        if (ceilingColour < kCeilingColourDeepest) {
            ++darkness;
            ceilingColour = static_cast<uint8_t>(ceilingColour + 4);
            floorColour = static_cast<uint8_t>(floorColour + 2);
        }
        break;
    case 0x4A: // keypad -: shallower darkness
        --darkness;
        if (darkness < 0) {
            darkness = 0;
        }
        if (floorColour > floorColourBase) {
            floorColour = static_cast<uint8_t>(floorColour - 2);
            ceilingColour = static_cast<uint8_t>(ceilingColour - 4);
        }
        break;
    default:
        break;
    }
}

void RunLoop() {
    floorColour = floorColourBase;
    while (scanCode != kEscReleased) {
        const uint8_t scan = scanCode;
        DispatchCommand(scan);
        passScan = scan;
        Sys_PassDone(scan);
        CastFrame();
        frameCount = static_cast<uint16_t>(frameCount + 1);
        ++reportFrames;
    }
}

void PlaceAtStart() {
    playerX = kStartX;
    playerY = kStartY;
    playerAngle = kStartAngle;
    SetDirection(playerAngle);
}

int RunProgram() {
    StartUp();
    PlaceAtStart();
    CastFrame();
    const uint32_t freeKiB = FarCoreLeft() >> 10; // RAYWALK_HEAP can exceed 64 MiB
    const double startTicks = Sys_Ticks();
    RunLoop();
    const double endTicks = Sys_Ticks();
    ShutDown();

    const double elapsed = endTicks - startTicks;
    const double rate = elapsed > 0.0 ? static_cast<double>(reportFrames) * 18.2 / elapsed : 0.0;
    std::printf("Memory: %uk\n", static_cast<unsigned>(freeKiB));
    std::printf("Frames: %u\n", static_cast<unsigned>(reportFrames));
    std::printf("Frame rate: %6.2f f/s\n", rate);
    const int last = std::printf("\nKeys: +/- to increase/decrease depth of darkness.\n");
    // A write that fails only when the buffer is flushed is found where the
    // programs close standard output at exit, with its reason.
    return (last < 0 || std::ferror(stdout) != 0) ? 1 : 0;
}

void ResetDriver() {
    frameCount = 0;
    reportFrames = 0;
    passScan = 0;
}
