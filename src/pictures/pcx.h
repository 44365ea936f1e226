// pcx.h: the 256-colour PCX picture loader.
#pragma once

#include <cstdint>

struct PcxImage {
    uint8_t header[128]; // the file's header, byte for byte
    uint8_t* pixels;     // size bytes, row-major; the caller's after a load
    uint16_t size;       // width * height, at most 64000
    int16_t width;
    int16_t height;
};

// 0 loaded, 1 no memory (or no pixels), 2 more than 64000 pixels, 3 cannot
// open, 4 not a picture (shorter than its header, negative width or height).
// Called by LoadBitmaps for the title picture and each wall texture.
int16_t LoadPcx(const char* fileName, PcxImage* image);
