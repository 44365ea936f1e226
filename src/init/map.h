// map.h: the world map.
//
// The 64 x 64 cells read from world.map and the two grids of wall-line
// segments built from them, which the casters walk.
#pragma once

#include <cstdint>

#include "init/maprules.h"

inline constexpr const char* kMapFile = "world.map";

inline constexpr int16_t mapWidth = kMapSide;      // cells in a row
inline constexpr int16_t mapHeight = kMapSide;     // rows
inline constexpr int16_t kMapSpan = kMapSide * 64; // world units across, 64 per cell, in x and in y

// The lines the allocation checks of ReadMap report (see FAR_ASSERT).
inline constexpr int kMapAssertLine = 162;
inline constexpr int kXzWallsAssertLine = 168;
inline constexpr int kYzWallsAssertLine = 171;

extern uint8_t* map;     // 4096 cells, row by row
extern uint8_t* xzWalls; // 4225 segments of the x-lines: byte 64 * row + line
extern uint8_t* yzWalls; // 4225 segments of the y-lines: byte 64 * line + column

// Reads the map, builds the grids and rejects a map that cannot be drawn or
// cannot hold the player (the rules of maprules.h), naming its first problem. Ends the program on
// any failure. Called by StartUp.
void LoadMap(const char* fileName);
// Reads the map and builds the grids, accepting every value and every border.
// Ends the program when the file cannot be opened or a block cannot be had.
// Called by LoadMap; tests.
void ReadMap(const char* fileName);
// Allocates xzWalls and yzWalls and marks every segment that borders a
// solid cell of `map`. Called by ReadMap; raywalk-map, for a map it has read.
void BuildWallGrids();
// Forgets the map and grids (pointers to null) without freeing. Called by tests.
void ResetMap();
