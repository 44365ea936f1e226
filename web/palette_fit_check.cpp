// palette_fit_check.cpp: the palette fitting in the page's WebAssembly gives
// the native tools' bytes. Prints the pinned fitting's digests and exits 0
// when they are the ones the native tests hold, 1 when not
// (web/test/palette.test.mjs runs it under Node).
#include <cstdio>
#include <string>

#include "palette_fit_fixtures.h"

int main() {
    const FitDigests digests = PinnedFitDigests();
    std::printf("palette %s\npixels %s\n", digests.palette.c_str(), digests.pixels.c_str());
    return digests.palette == kPinnedPaletteDigest && digests.pixels == kPinnedPixelsDigest ? 0 : 1;
}
