// projection.cpp: the projection tables. (stub: being written)
#include "render/projection.h"

const int16_t projectionScale = 10000;
int16_t wallHeight[kDistances];
int32_t texStep[kDistances];
uint16_t rowOffset[200];

void BuildProjection() {}
