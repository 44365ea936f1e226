// world_support.h: the world of the tables, map, caster and movement tests:
// the real tables and a map of the test's own, loaded in-process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "init/map.h"
#include "init/tables.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "support.h"
#include "world/files.h"

namespace world {

// 64 x 64 cell values, byte column + 64 * row.
using Cells = std::vector<uint8_t>;

inline Cells EmptyCells() {
    return Cells(4096, 0);
}

// Solid border of `wall`, empty inside.
inline Cells BoxCells(uint8_t wall = 2) {
    Cells cells = EmptyCells();
    for (int i = 0; i < 64; ++i) {
        cells[i] = cells[63 * 64 + i] = cells[i * 64] = cells[i * 64 + 63] = wall;
    }
    return cells;
}

inline void SetCell(Cells& cells, int column, int row, uint8_t value) {
    cells[static_cast<size_t>(column + 64 * row)] = value;
}

// world.map text: 64 lines of 64 hexadecimal numbers.
inline std::string MapText(const Cells& cells) {
    std::string text;
    char number[8];
    for (int i = 0; i < 4096; ++i) {
        std::snprintf(number, sizeof number, "%X", cells[static_cast<size_t>(i)]);
        text += number;
        text += (i % 64 == 63) ? '\n' : ' ';
    }
    return text;
}

inline std::string TablesText() {
    const std::vector<uint8_t> bytes = MakeTablesFile();
    return std::string(bytes.begin(), bytes.end());
}

// Runs `body` with the current directory set to `dir`, then goes back.
template <typename Body>
void InDirectory(const std::string& dir, Body body) {
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir(dir.c_str()) != 0) {
        throw std::runtime_error("cannot enter " + dir);
    }
    body();
    if (chdir(previous) != 0) {
        throw std::runtime_error("cannot go back to " + std::string(previous));
    }
}

// A fresh far heap with the real tables loaded and every world module reset.
inline void LoadRealTables() {
    FarHeapReset(kFarHeapDefault);
    ResetTables();
    ResetMap();
    ResetCasters();
    ScratchDir dir;
    WriteFile(dir / kTablesFile, TablesText());
    InDirectory(dir.path(), [] {
        if (LoadTables() != 1) {
            throw std::runtime_error("LoadTables failed");
        }
    });
}

// The real tables and the grids built from `mapText` without the usability
// checks (ReadMap), so that any map can be a fixture.
inline void LoadWorldText(const std::string& mapText) {
    LoadRealTables();
    ScratchDir dir;
    WriteFile(dir / kMapFile, mapText);
    InDirectory(dir.path(), [] { ReadMap(kMapFile); });
}

inline void LoadWorld(const Cells& cells) {
    LoadWorldText(MapText(cells));
}

// Back to a clean machine after a test that loaded the world.
inline void UnloadWorld() {
    ResetTables();
    ResetMap();
    ResetCasters();
    FarHeapReset(kFarHeapDefault);
}

} // namespace world
