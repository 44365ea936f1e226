// bitmaps.cpp: the bitmap set. (stub: being written)
#include "pictures/bitmaps.h"

uint8_t* wallTextures[kWallTextures + 1];
PcxImage pcxImage;

void LoadBitmaps(const char*) {}
void LoadPalette(const char*, uint8_t*) {}
int16_t TransposeBitmap(uint8_t*, int16_t, int16_t) {
    return 1;
}
void ResetBitmaps() {}
