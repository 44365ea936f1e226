// view.h: the view the frame is drawn from.
//
// Owns the player's position and angle, the direction vector of that angle,
// the depth of darkness and the ceiling and floor colours. The driver sets
// them (the movement steps the player, SetDirection sets the vector); the
// casters, the renderer and the screen read them.
#pragma once

#include <cstdint>

// Angles: a full turn and its quarters. Angle 0 looks along +x, a quarter turn
// along +y, a half turn along -x, three quarters along -y.
inline constexpr int16_t kFullTurn = 1920;
inline constexpr int16_t kQuarterTurn = kFullTurn / 4;
inline constexpr int16_t kHalfTurn = kFullTurn / 2;
inline constexpr int16_t kThreeQuarterTurn = kQuarterTurn * 3;

// Where the player starts: the middle of cell (1, 1), looking along +x.
inline constexpr int16_t kStartX = 96;
inline constexpr int16_t kStartY = 96;
inline constexpr int16_t kStartAngle = 0;

// The ceiling's colour with no darkness, and its deepest.
inline constexpr uint8_t kCeilingColourStart = 192;
inline constexpr uint8_t kCeilingColourDeepest = 220;

extern int16_t playerX;     // world units
extern int16_t playerY;     // world units
extern int16_t playerAngle; // 0..1919, always a multiple of 32

extern int32_t stepX; // Ks cos(playerAngle); written only by SetDirection
extern int32_t stepY; // Ks sin(playerAngle); written only by SetDirection

extern uint8_t ceilingColour;         // upper half of the view; 192..220
extern uint8_t floorColour;           // lower half of the view; 0..14
extern const uint8_t floorColourBase; // 0: start and lower limit of floorColour
extern int16_t darkness;              // shade shift of the renderer, 0..7

// Everything back to its start state: the player at the start with no
// direction vector (SetDirection gives it), no darkness.
void ResetView();
