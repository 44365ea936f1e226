// frame.h: the frame caster.
//
// Casts one ray per screen column from the player and fills the renderer's
// column table with the nearer hit's wall, texture column and distance index.
#pragma once

#include <cstdint>

#include "render/projection.h"
#include "render/renderer.h"

// Fills columns for the player's view, then DrawColumns. Called by RunProgram
// for the first frame and by RunLoop once a pass.
void CastFrame();
// Fills columns only, without drawing; the tests and benchmarks call it too.
void CastColumns();
