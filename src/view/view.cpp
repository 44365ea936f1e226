// view.cpp: the view the frame is drawn from.
#include "view/view.h"

// Holds the state of the view; the initialisers here and the assignments in ResetView give equal
// values, so a reset matches a fresh start.
int16_t playerX = kStartX;
int16_t playerY = kStartY;
int16_t playerAngle = kStartAngle;

int32_t stepX = 0;
int32_t stepY = 0;

uint8_t ceilingColour = kCeilingColourStart;
uint8_t floorColour = 0;
const uint8_t floorColourBase = 0;
int16_t darkness = 0;

void ResetView() {
    playerX = kStartX;
    playerY = kStartY;
    playerAngle = kStartAngle;
    stepX = 0;
    stepY = 0;
    ceilingColour = kCeilingColourStart;
    floorColour = floorColourBase;
    darkness = 0;
}
