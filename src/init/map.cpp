// map.cpp: the world map. (stub: being written)
#include "init/map.h"

int16_t mapWidth = 64;
int16_t mapHeight = 64;
uint8_t* map = nullptr;
uint8_t* xzWalls = nullptr;
uint8_t* yzWalls = nullptr;

void LoadMap(const char*) {}
void ResetMap() {}
