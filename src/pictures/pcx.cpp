// pcx.cpp: the PCX picture loader.
//
// Takes only the bounding box from the header and decodes the run-length
// stream into a block of exactly width * height bytes. Runs may cross row
// ends; data that ends before the last pixel makes the picture a damaged one
// (kPcxCutShort), and whatever follows the last pixel is never read.
#include "pictures/pcx.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr int32_t kMaxPixels = 64000;

int16_t HeaderWord(const uint8_t* header, int offset) {
    const uint16_t word = static_cast<uint16_t>(header[offset] | (header[offset + 1] << 8));
    return static_cast<int16_t>(word);
}

// False when the file holds no further byte: the picture is cut short.
bool NextByte(FILE* file, uint8_t* byte) {
    const int c = std::fgetc(file);
    *byte = static_cast<uint8_t>(c);
    return c != EOF;
}

// Fills all `size` pixels; false when the data ends before the last one.
bool Decode(FILE* file, uint8_t* pixels, uint16_t size) {
    uint8_t value = 0;
    uint16_t owed = 0;
    for (uint32_t i = 0; i < size; ++i) {
        if (owed > 0) {
            --owed;
        } else {
            uint8_t code = 0;
            if (!NextByte(file, &code)) {
                return false;
            }
            if (code >= 192) {
                const uint16_t run = code & 63;
                if (!NextByte(file, &value)) {
                    return false;
                }
                owed = run >= 2 ? static_cast<uint16_t>(run - 1) : 0;
            } else {
                value = code;
            }
        }
        pixels[i] = value;
    }
    return true;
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
    if (!Decode(file, image->pixels, image->size)) {
        FarFree(image->pixels);
        return Fail(file, image, kPcxCutShort);
    }
    std::fclose(file);
    return kPcxLoaded;
}
