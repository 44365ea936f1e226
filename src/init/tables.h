// tables.h: the trigonometric tables.
//
// Six tables read from tables.dat and two derived from them, every one a far
// block of 32-bit entries; SetDirection, which sets the view's direction
// vector from them.
#pragma once

#include <cstdint>

#include "view/view.h"

inline constexpr const char* kTablesFile = "tables.dat";
inline constexpr uint32_t kTablesFileBytes = 33924u;

extern int32_t* sinTable;       // 481: Ks sin, a quarter wave
extern int32_t* viewCorrection; // 320: Kv cos of each column's angle off the view
extern int32_t* tanTable;       // 1920: 16.16 slope dy/dx
extern int32_t* cotTable;       // 1920: 16.16 slope dx/dy
extern int32_t* xDistTable;     // 1920: Kd / cos, signed
extern int32_t* yDistTable;     // 1920: Kd / sin, signed
extern int32_t* xStepTable;     // 1920: tanTable << 6
extern int32_t* yStepTable;     // 1920: cotTable << 6

// 1 when the eight tables are loaded and derived, 0 when a block could not be
// allocated. Ends the program when tables.dat cannot be opened or is short.
// Called first by StartUp.
int16_t LoadTables();
// Sets stepX and stepY for an angle 0..1919. Called by RunProgram and on each turn.
void SetDirection(int16_t angle);
// Forgets the tables (pointers to null) without freeing. Called by tests.
void ResetTables();
