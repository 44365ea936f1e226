// renderer.cpp: the column renderer. (stub: being written)
#include "render/renderer.h"

#include "vga/vga.h"

const int16_t colourRamp[256] = {};

void DrawColumns() {
    ClearScreenBuffer();
    DrawStrips();
    ShowScreenBuffer();
}
void DrawStrips() {}
void DrawStripsPlain() {}
uint8_t ShadeTexel(uint8_t texel, uint16_t) {
    return texel;
}
void ResetRenderer() {}
