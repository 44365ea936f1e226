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

// What LoadPcx gives; the value is the code of the texture loader's message.
enum PcxResult : int16_t {
    kPcxLoaded = 0,
    kPcxNoMemory = 1,   // no block for the pixels (or no pixels at all)
    kPcxTooLarge = 2,   // more than 64000 pixels
    kPcxCannotOpen = 3, // the file cannot be opened
    kPcxDamaged = 4,    // not a picture: shorter than its header, negative width or height
};

// Of the last LoadPcx that gave kPcxLoaded: how many of its pixels the file
// supplied before it ended (size when it holds them all; each pixel after is
// 255). Read by the tools that tell a world maker about a picture.
extern uint16_t pcxPixelsSupplied;

// Reads a picture into `image`: its pixels are the caller's after kPcxLoaded,
// null after anything else. Called by LoadBitmaps for the title picture and
// each wall texture.
PcxResult LoadPcx(const char* fileName, PcxImage* image);
