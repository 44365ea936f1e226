// bitmaps_fuzzer.cpp: LoadBitmaps on any bitmaps.def and palette file.
//
// The input is the definition file, optionally followed by a NUL byte and
// the bytes of the palette file that its first name names; the pictures are
// the data set's. LoadBitmaps either loads all 16 textures or ends the
// program with status 1; when it loads, the palette file held at least 768
// bytes, the DAC holds the first 768 of them, and only the 16 textures and
// the frame buffer stay allocated.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "pictures/bitmaps.h"
#include "platform/machine/fuzz_exits.h"
#include "platform/platform.h"
#include "vga/vga.h"

namespace {

void RunLoadBitmaps(void*) {
    InitScreen();
    LoadBitmaps(kBitmapsFile);
}

bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first name of the definition text, when it is a plain file name that
// may be written into the work directory.
bool FirstName(const uint8_t* text, size_t size, std::string* name) {
    size_t i = 0;
    while (i < size && IsSpace(text[i])) {
        ++i;
    }
    name->clear();
    for (; i < size && !IsSpace(text[i]); ++i) {
        const char c = static_cast<char>(text[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!plain || name->size() == 64) {
            return false;
        }
        name->push_back(c);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t defSize = nul != nullptr ? static_cast<size_t>(nul - data) : size;
    FuzzWriteFile(kBitmapsFile, data, defSize);
    std::string palette;
    const bool ownPalette = nul != nullptr && FirstName(data, defSize, &palette);
    palette += ".pal";
    const uint8_t* paletteBytes = ownPalette ? nul + 1 : nullptr;
    const size_t paletteSize = ownPalette ? size - defSize - 1 : 0;
    if (ownPalette) {
        FuzzWriteFile(palette.c_str(), paletteBytes, paletteSize);
    }
    FuzzResetEngine(kFarHeapDefault);

    const FuzzOutcome outcome = FuzzRun(RunLoadBitmaps, nullptr);
    FUZZ_CHECK(outcome.status == kFuzzReturned || outcome.status == 1);
    if (outcome.status == kFuzzReturned) {
        FUZZ_CHECK(outcome.filesLeft == 0);
        for (int i = 1; i <= kWallTextures; ++i) {
            FUZZ_CHECK(wallTextures[i] != nullptr);
        }
        FUZZ_CHECK(FarLiveBlocks() == 1 + kWallTextures);
        if (ownPalette) {
            FUZZ_CHECK(paletteSize >= 768);
            FUZZ_CHECK(std::memcmp(vgaDac, paletteBytes, 768) == 0);
        }
    }
    if (ownPalette) {
        FuzzRestoreFile(palette.c_str());
    }
    return 0;
}
