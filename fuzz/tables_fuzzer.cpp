// tables_fuzzer.cpp: LoadTables on any tables.dat, then the casters, the
// probe and the renderer on whatever tables it accepted.
//
// A file shorter than 33924 bytes must end the program with status 1; any
// longer one loads, with the step tables derived from the slopes. The tables'
// values are not checked at load, so the frames and steps that follow must
// stay inside every table, grid and buffer whatever the values are.
#include <cstdint>

#include "fuzz_support.h"
#include "init/map.h"
#include "init/tables.h"
#include "main/driver.h"
#include "platform/machine/fuzz_exits.h"
#include "platform/platform.h"
#include "raycast/frame.h"
#include "raycast/movement.h"
#include "render/projection.h"
#include "vga/vga.h"

namespace {

int16_t loaded = 0;

void RunLoadTables(void*) {
    loaded = LoadTables();
}

void RunLoadMap(void*) {
    LoadMap(kMapFile);
}

// A short walk: steps both ways, turns, and a frame every few passes.
void RunWalk(void*) {
    InitScreen();
    BuildProjection();
    PlaceAtStart();
    CastFrame();
    for (int pass = 0; pass < 48; ++pass) {
        const int phase = pass % 12;
        DispatchCommand(phase < 5 ? 0x48 : phase < 7 ? 0x4D : phase < 10 ? 0x50 : 0x4B);
        if (pass % 8 == 7) {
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
    FuzzWriteFile(kTablesFile, data, size);
    FuzzResetEngine(kFarHeapDefault);

    loaded = 0;
    const FuzzOutcome load = FuzzRun(RunLoadTables, nullptr);
    if (size < kTablesFileBytes) {
        FUZZ_CHECK(load.status == 1);
        return 0;
    }
    FUZZ_CHECK(load.status == kFuzzReturned);
    FUZZ_CHECK(load.filesLeft == 0);
    FUZZ_CHECK(loaded == 1);
    for (int a = 0; a < 1920; ++a) {
        FUZZ_CHECK(xStepTable[a] == static_cast<int32_t>(static_cast<uint32_t>(tanTable[a]) << 6));
        FUZZ_CHECK(yStepTable[a] == static_cast<int32_t>(static_cast<uint32_t>(cotTable[a]) << 6));
    }

    FUZZ_CHECK(FuzzRun(RunLoadMap, nullptr).status == kFuzzReturned);
    FUZZ_CHECK(FuzzRun(RunWalk, nullptr).status == kFuzzReturned);
    for (const ColumnEntry& column : columns) {
        FUZZ_CHECK(column.wall >= 0 && column.wall <= 63);
        FUZZ_CHECK(column.texColumn >= 0 && column.texColumn <= 63);
        FUZZ_CHECK(column.distIndex >= 10 && column.distIndex <= 2047);
    }
    return 0;
}
