// casters.cpp: the grid-line ray casters. (stub: being written)
#include "raycast/casters.h"

int16_t xLineHitX = 0;
int32_t xLineHitY = 0;
int16_t yLineHitY = 0;
int32_t yLineHitX = 0;

uint8_t CastXLines(int16_t, int16_t, int16_t) {
    return 0;
}
uint8_t CastYLines(int16_t, int16_t, int16_t) {
    return 0;
}
void ResetCasters() {}
