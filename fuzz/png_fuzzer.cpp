// png_fuzzer.cpp: the PNG reader of raywalk-assets (--texture, --title) on any file.
//
// The first byte picks the size asked for (a wall texture or the title); the
// rest is the file. A file is either refused with a reason or read into
// exactly the pixels asked for, and a texture made from it uses only the
// indices the renderer draws as themselves.
#include <cstdint>

#include "art/art.h"
#include "fuzz_support.h"
#include "render/renderer.h"
#include "world/import.h"
#include "world/png_reader.h"

namespace {
std::vector<uint8_t> importPalette;
std::vector<uint8_t> importIndices;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    importPalette = MakePalette();
    importIndices = TextureIndices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool title = (data[0] & 1) != 0;
    const int width = title ? kTitleWidth : kTexSide;
    const int height = title ? kTitleHeight : kTexSide;
    RgbImage image;
    std::string error;
    if (!DecodePng(data + 1, size - 1, width, height, &image, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(image.width == width && image.height == height);
    FUZZ_CHECK(image.rgb.size() == static_cast<size_t>(width) * height * 3);
    if (!title) {
        for (const uint8_t t : ImportPicture(image, importPalette.data(), importIndices, true)) {
            FUZZ_CHECK(ShadeTexel(t, 0) == t);
        }
    }
    return 0;
}
