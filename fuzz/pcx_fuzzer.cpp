// pcx_fuzzer.cpp: LoadPcx, then TransposeBitmap, on any file.
//
// The result code must follow from the header alone (4 for a file shorter
// than its header or a negative width or height, 2 past 64000 pixels, 1 for
// none, else 0); a failure must leave no block behind, and every file must be
// closed on return. Of a picture whose data ends early, every pixel after the
// last one the file supplies is 255, and pcxPixelsSupplied says where that is.
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "pictures/bitmaps.h"
#include "pictures/pcx.h"
#include "platform/machine/fuzz_exits.h"
#include "platform/platform.h"

namespace {

constexpr const char* kFile = "fuzz.pcx";

struct Load {
    PcxImage image;
    int16_t code;
};

void RunLoad(void* context) {
    auto* load = static_cast<Load*>(context);
    load->code = LoadPcx(kFile, &load->image);
}

struct Transpose {
    uint8_t* pixels;
    int16_t width;
    int16_t height;
    int16_t result;
};

void RunTranspose(void* context) {
    auto* t = static_cast<Transpose*>(context);
    t->result = TransposeBitmap(t->pixels, t->width, t->height);
}

int16_t Word(const uint8_t* data, int offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8)));
}

uint8_t rows[kFarBlockMax]; // the picture before its transposition

// How many of `pixels` pixels the run-length data after the header supplies
// before the file ends.
int32_t PixelsSupplied(const uint8_t* data, size_t size, int32_t pixels) {
    size_t at = 128;
    int32_t filled = 0;
    while (filled < pixels) {
        if (at >= size) {
            return filled;
        }
        const uint8_t code = data[at++];
        if (code >= 192) {
            if (at++ >= size) {
                return filled;
            }
            filled += (code & 63) > 1 ? code & 63 : 1;
        } else {
            ++filled;
        }
    }
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWriteFile(kFile, data, size);
    FuzzResetEngine(kFarHeapDefault);

    int16_t expected = 4;
    int32_t width = 0;
    int32_t height = 0;
    if (size >= 128) {
        width = static_cast<int16_t>(static_cast<uint16_t>(Word(data, 8) + 1 - Word(data, 4)));
        height = static_cast<int16_t>(static_cast<uint16_t>(Word(data, 10) + 1 - Word(data, 6)));
        if (width < 0 || height < 0) {
            expected = 4;
        } else if (width * height > 64000) {
            expected = 2;
        } else if (width * height == 0) {
            expected = 1;
        } else {
            expected = 0;
        }
    }

    Load load{};
    const FuzzOutcome outcome = FuzzRun(RunLoad, &load);
    FUZZ_CHECK(outcome.status == kFuzzReturned);
    FUZZ_CHECK(outcome.filesLeft == 0);
    FUZZ_CHECK(load.code == expected);
    if (load.code != 0) {
        FUZZ_CHECK(FarLiveBlocks() == 0);
        return 0;
    }
    FUZZ_CHECK(FarLiveBlocks() == 1);
    FUZZ_CHECK(load.image.pixels != nullptr);
    FUZZ_CHECK(load.image.width == width && load.image.height == height);
    FUZZ_CHECK(load.image.size == width * height);
    FUZZ_CHECK(std::memcmp(load.image.header, data, 128) == 0);
    const int32_t supplied = PixelsSupplied(data, size, width * height);
    FUZZ_CHECK(pcxPixelsSupplied == supplied);
    for (int32_t i = supplied; i < width * height; ++i) {
        FUZZ_CHECK(load.image.pixels[i] == 255);
    }

    std::memcpy(rows, load.image.pixels, load.image.size);
    Transpose t{load.image.pixels, load.image.width, load.image.height, 0};
    const FuzzOutcome transposed = FuzzRun(RunTranspose, &t);
    FUZZ_CHECK(transposed.status == kFuzzReturned);
    FUZZ_CHECK(t.result == 1);
    FUZZ_CHECK(FarLiveBlocks() == 1);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            FUZZ_CHECK(t.pixels[x * height + y] == rows[y * width + x]);
        }
    }
    FarFree(load.image.pixels);
    return 0;
}
