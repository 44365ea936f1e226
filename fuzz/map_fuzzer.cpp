// map_fuzzer.cpp: LoadMap on any world.map, then a walk through what it accepted.
//
// A map either loads or is rejected with status 1 (never an assertion stop
// with this much memory). An accepted map breaks none of the rules of
// maprules.h (a texture for every solid cell, a solid border, an empty start
// cell); walking it with the data
// set's tables must keep the player inside empty cells.
#include <cstdint>

#include "fuzz_support.h"
#include "init/map.h"
#include "init/maprules.h"
#include "init/tables.h"
#include "main/driver.h"
#include "platform/machine/fuzz_exits.h"
#include "platform/platform.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "vga/vga.h"
#include "walk.h"

namespace {

uint32_t walkSeed = 0;

void RunStartUp(void*) {
    FUZZ_CHECK(LoadTables() == 1);
    BuildProjection();
    InitScreen();
    LoadMap(kMapFile);
}

// Whether the player stands inside an empty cell: a position on a line
// belongs to the cell above it, as the casters take it.
bool InsideEmptyCell() {
    if (playerX < 0 || playerX >= 4096 || playerY < 0 || playerY >= 4096) {
        return false;
    }
    return map[(playerX >> 6) + (playerY >> 6) * 64] == 0;
}

// The walk of walk.h, with a frame now and then.
void RunWalk(void*) {
    uint8_t commands[kFuzzWalkPasses];
    FuzzWalkCommands(walkSeed, commands);
    PlaceAtStart();
    CastFrame();
    for (int pass = 0; pass < kFuzzWalkPasses; ++pass) {
        DispatchCommand(commands[pass]);
        FUZZ_CHECK(InsideEmptyCell());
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
    FUZZ_CHECK(FindMapProblems(map, nullptr, 0) == 0);

    walkSeed = FuzzWalkSeed(data, size);
    FUZZ_CHECK(FuzzRun(RunWalk, nullptr).status == kFuzzReturned);
    return 0;
}
