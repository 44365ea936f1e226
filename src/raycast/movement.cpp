// movement.cpp: steps and wall probe. (stub: being written)
#include "raycast/movement.h"

int16_t ProbeWall(int16_t, int16_t, int16_t) {
    return 0;
}
void StepForward() {}
void StepBackward() {}
