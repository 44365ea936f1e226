// pcxwriter.cpp: the PCX encoder: 256-colour, run-length encoded, version 5.
#include "world/files.h"

namespace {

void PutWord(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

// Rows are encoded one by one and a run never crosses a row's end, as readers
// that decode row by row expect. Each row is padded to an even byte count
// with zeros. A byte of 192 or more is always written as a run, since on its
// own it would read as a run code.
std::vector<uint8_t> EncodePcx(const uint8_t* pixels, int width, int height,
                               const uint8_t* palette768) {
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 0x8000 || height > 0x8000) {
        return {};
    }
    const int bytesPerLine = (width + 1) & ~1;
    std::vector<uint8_t> out(128, 0);
    out[0] = 10; // manufacturer
    out[1] = 5;  // version: 256-colour table at the end
    out[2] = 1;  // run-length encoding
    out[3] = 8;  // bits per pixel
    PutWord(out, 4, 0);
    PutWord(out, 6, 0);
    PutWord(out, 8, width - 1);
    PutWord(out, 10, height - 1);
    PutWord(out, 12, 72); // resolution, dots per inch
    PutWord(out, 14, 72);
    out[65] = 1; // planes
    PutWord(out, 66, bytesPerLine);
    PutWord(out, 68, 1); // colour palette
    PutWord(out, 70, width);
    PutWord(out, 72, height);

    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        const auto at = [&](int x) -> uint8_t { return x < width ? row[x] : 0; };
        int x = 0;
        while (x < bytesPerLine) {
            const uint8_t value = at(x);
            int run = 1;
            while (x + run < bytesPerLine && run < 63 && at(x + run) == value) {
                ++run;
            }
            if (run > 1 || value >= 192) {
                out.push_back(static_cast<uint8_t>(0xC0 | run));
            }
            out.push_back(value);
            x += run;
        }
    }

    out.push_back(0x0C);
    for (int i = 0; i < 768; ++i) {
        const uint8_t v = palette768 != nullptr ? static_cast<uint8_t>(palette768[i] & 63) : 0;
        out.push_back(static_cast<uint8_t>((v << 2) | (v >> 4)));
    }
    return out;
}
