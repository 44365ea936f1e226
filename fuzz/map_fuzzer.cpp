// map_fuzzer.cpp: LoadMap on any world.map, then a walk through what it accepted.
//
// A map either loads or is rejected with status 1 (never an assertion stop
// with this much memory). An accepted map has a texture for every solid
// cell, a solid border and an empty start cell; walking it with the data
// set's tables must never take the player past a wall's face.
#include <cstdint>

#include "fuzz_support.h"
#include "init/map.h"
#include "init/tables.h"
#include "main/driver.h"
#include "platform/fuzz_exits.h"
#include "platform/platform.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "vga/vga.h"

namespace {

uint32_t walkSeed = 0;

void RunStartUp(void*) {
    FUZZ_CHECK(LoadTables() == 1);
    BuildProjection();
    InitScreen();
    LoadMap(kMapFile);
}

// Whether the player stands in an empty cell or on its edge. A step's
// components are the direction vector's rounded down, so a step may end
// exactly on a wall's face or corner (x or y a multiple of 64) although the
// probe's ray passed it by; the player never gets past the face.
bool OnEmptyCell() {
    if (playerX < 0 || playerX > 4096 || playerY < 0 || playerY > 4096) {
        return false;
    }
    for (int dx = 0; dx <= (playerX % 64 == 0 ? 1 : 0); ++dx) {
        for (int dy = 0; dy <= (playerY % 64 == 0 ? 1 : 0); ++dy) {
            const int column = (playerX >> 6) - dx;
            const int row = (playerY >> 6) - dy;
            if (column >= 0 && column < 64 && row >= 0 && row < 64 && map[column + row * 64] == 0) {
                return true;
            }
        }
    }
    return false;
}

// Commands held for stretches chosen from the input, a frame now and then.
void RunWalk(void*) {
    static constexpr uint8_t kCommands[] = {0x48, 0x48, 0x48, 0x50, 0x4B, 0x4D};
    playerX = 96;
    playerY = 96;
    playerAngle = 0;
    SetDirection(playerAngle);
    CastFrame();
    uint32_t state = walkSeed;
    uint8_t command = 0x48;
    int left = 0;
    for (int pass = 0; pass < 240; ++pass) {
        if (left == 0) {
            state = state * 1664525u + 1013904223u;
            command = kCommands[(state >> 24) % sizeof kCommands];
            left = 1 + static_cast<int>((state >> 8) % 40);
        }
        --left;
        DispatchCommand(command);
        FUZZ_CHECK(OnEmptyCell());
        if (pass % 60 == 59) {
            CastFrame();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWriteFile(kMapFile, data, size);
    FuzzResetEngine(kFarHeapDefault);

    const FuzzOutcome load = FuzzRun(RunStartUp, nullptr);
    FUZZ_CHECK(load.status == kFuzzReturned || load.status == 1);
    if (load.status != kFuzzReturned) {
        return 0;
    }
    FUZZ_CHECK(load.filesLeft == 0);
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            const uint8_t v = map[column + row * 64];
            const bool outer = row == 0 || row == 63 || column == 0 || column == 63;
            FUZZ_CHECK(v == 0 || ((v & 63) >= 1 && (v & 63) <= 16));
            FUZZ_CHECK(!outer || v != 0);
        }
    }
    FUZZ_CHECK(map[1 + 64] == 0);

    walkSeed = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        walkSeed = (walkSeed ^ data[i]) * 16777619u;
    }
    FUZZ_CHECK(FuzzRun(RunWalk, nullptr).status == kFuzzReturned);
    return 0;
}
