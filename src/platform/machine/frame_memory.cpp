// frame_memory.cpp: the mode-13h frame (vgaFrame) and the DAC (vgaDac),
// which every backend shows its own way (platform.h).
#include <bit>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

uint8_t vgaFrame[kScreenBytes];
uint8_t vgaDac[768];

void FrameRgb(uint8_t* rgb) {
    uint32_t colours[256]; // R | G << 8 | B << 16
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = &vgaDac[3 * i];
        colours[i] = static_cast<uint32_t>(DacTo8Bit(entry[0])) |
                     static_cast<uint32_t>(DacTo8Bit(entry[1])) << 8 |
                     static_cast<uint32_t>(DacTo8Bit(entry[2])) << 16;
    }
    static_assert(kScreenBytes % 4 == 0);
    // Four pixels at a time as three words of their bytes in order.
    for (uint32_t i = 0; i < kScreenBytes; i += 4, rgb += 12) {
        const uint32_t a = colours[vgaFrame[i]], b = colours[vgaFrame[i + 1]];
        const uint32_t c = colours[vgaFrame[i + 2]], d = colours[vgaFrame[i + 3]];
        uint32_t words[3] = {a | b << 24, b >> 8 | c << 16, c >> 16 | d << 8};
        if constexpr (std::endian::native != std::endian::little) {
            for (uint32_t& word : words) {
                word = (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) |
                       (word << 24);
            }
        }
        std::memcpy(rgb, words, sizeof words);
    }
}

void FrameMemoryReset() {
    std::memset(vgaFrame, 0, sizeof vgaFrame);
    std::memset(vgaDac, 0, sizeof vgaDac);
}
