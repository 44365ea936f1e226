// pcx.cpp: the PCX picture loader.
//
// Takes only the bounding box from the header and decodes the run-length
// stream into a block of exactly width * height bytes. Runs may cross row
// ends; a byte read past the end of the file counts as 255, so every pixel the
// file no longer supplies is colour 255, and whatever follows the last pixel
// is never read.
#include "pictures/pcx.h"

#include <cstdio>

#include "platform/platform.h"

uint16_t pcxPixelsSupplied = 0;

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr int32_t kMaxPixels = 64000;

int16_t HeaderWord(const uint8_t* header, int offset) {
    const uint16_t word = static_cast<uint16_t>(header[offset] | (header[offset + 1] << 8));
    return static_cast<int16_t>(word);
}

// The low 8 bits of the stream's result: the end of the file reads as 255.
// The first pixel that byte goes into is noted in pcxPixelsSupplied.
uint8_t NextByte(FILE* file, uint32_t pixel) {
    const int c = std::fgetc(file);
    if (c == EOF && pixel < pcxPixelsSupplied) {
        pcxPixelsSupplied = static_cast<uint16_t>(pixel);
    }
    return static_cast<uint8_t>(c);
}

void Decode(FILE* file, uint8_t* pixels, uint16_t size) {
    uint8_t value = 0;
    uint16_t owed = 0;
    pcxPixelsSupplied = size;
    for (uint32_t i = 0; i < size; ++i) {
        if (owed > 0) {
            --owed;
        } else {
            const uint8_t code = NextByte(file, i);
            if (code >= 192) {
                const uint16_t run = code & 63;
                value = NextByte(file, i);
                owed = run >= 2 ? static_cast<uint16_t>(run - 1) : 0;
            } else {
                value = code;
            }
        }
        pixels[i] = value;
    }
}

PcxResult Fail(FILE* file, PcxImage* image, PcxResult code) {
    std::fclose(file);
    image->pixels = nullptr;
    return code;
}

} // namespace

PcxResult LoadPcx(const char* fileName, PcxImage* image) {
    FILE* file = Sys_OpenFile(fileName, "rb");
    if (file == nullptr) {
        image->pixels = nullptr;
        return kPcxCannotOpen;
    }
    if (std::fread(image->header, 1, kHeaderBytes, file) != kHeaderBytes) {
        return Fail(file, image, kPcxDamaged);
    }
    const int16_t minX = HeaderWord(image->header, 4);
    const int16_t minY = HeaderWord(image->header, 6);
    const int16_t maxX = HeaderWord(image->header, 8);
    const int16_t maxY = HeaderWord(image->header, 10);
    // 16-bit arithmetic: the sums wrap as words.
    image->width = static_cast<int16_t>(static_cast<uint16_t>(maxX + 1 - minX));
    image->height = static_cast<int16_t>(static_cast<uint16_t>(maxY + 1 - minY));
    if (image->width < 0 || image->height < 0) {
        return Fail(file, image, kPcxDamaged);
    }
    const int32_t pixelCount = static_cast<int32_t>(image->width) * image->height;
    if (pixelCount > kMaxPixels) {
        return Fail(file, image, kPcxTooLarge);
    }
    image->size = static_cast<uint16_t>(pixelCount);
    image->pixels = static_cast<uint8_t*>(FarAlloc(image->size));
    if (image->pixels == nullptr) {
        return Fail(file, image, kPcxNoMemory);
    }
    Decode(file, image->pixels, image->size);
    std::fclose(file);
    return kPcxLoaded;
}
