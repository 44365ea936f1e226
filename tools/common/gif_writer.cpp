// gif_writer.cpp: the plan of an animated GIF of the frames shown (gif_writer.h).
#include "common/gif_writer.h"

#include <cstring>
#include <vector>

#include "common/gif_encode.h"
#include "platform/platform.h"

namespace {

bool started = false;
bool opened = false; // the encoder has the file's head (at the first frame: its palette)
std::FILE* output = nullptr;
int gifScale = 1;
uint64_t framesAdded = 0;
uint8_t previousFrame[kScreenBytes];
uint8_t previousRgb[768];
uint8_t globalRgb[768];
std::vector<uint8_t> pixels; // the rectangle being written, at scale

// vgaDac's 256 colours as 8-bit R, G, B.
void DacColours(uint8_t* rgb) {
    for (int i = 0; i < 768; ++i) {
        rgb[i] = DacTo8Bit(vgaDac[i]);
    }
}

int ScreenWidth() {
    return kScreenWidth * gifScale;
}

bool Open(std::string* error) {
    DacColours(globalRgb);
    opened =
        GifEncodeOpen(output, ScreenWidth(), GifRowEdge(kScreenHeight, gifScale), globalRgb, error);
    return opened;
}

// The frame's pixels that differ from the frame before, as the smallest
// rectangle of frame pixels [x0, x1) x [y0, y1) holding them; false when none do.
bool ChangedRect(int* x0, int* y0, int* x1, int* y1) {
    *y0 = kScreenHeight;
    *y1 = 0;
    *x0 = kScreenWidth;
    *x1 = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* now = &vgaFrame[y * kScreenWidth];
        const uint8_t* before = &previousFrame[y * kScreenWidth];
        if (std::memcmp(now, before, kScreenWidth) == 0) {
            continue;
        }
        if (*y0 == kScreenHeight) {
            *y0 = y;
        }
        *y1 = y + 1;
        int left = 0;
        while (now[left] == before[left]) {
            ++left;
        }
        int right = kScreenWidth;
        while (now[right - 1] == before[right - 1]) {
            --right;
        }
        *x0 = left < *x0 ? left : *x0;
        *x1 = right > *x1 ? right : *x1;
    }
    return *y1 > 0;
}

} // namespace

uint16_t GifFrameDelay(uint64_t frame) {
    return frame % 7 == 6 ? 2 : 3;
}

void GifScaleRow(const uint8_t* from, int count, int scale, uint8_t* to) {
    if (scale == 1) {
        std::memcpy(to, from, static_cast<size_t>(count)); // the row as it is
        return;
    }
    for (int x = 0; x < count; ++x) {
        for (int repeat = 0; repeat < scale; ++repeat) {
            *to++ = from[x];
        }
    }
}

int GifRowEdge(int row, int scale) {
    // 1.2 output rows a frame row at scale N >= 2, each edge rounded to the nearest row.
    return scale == 1 ? row : (12 * scale * row + 5) / 10;
}

bool GifBegin(std::FILE* out, int scale, std::string* error) {
    GifReset();
    if (scale < 1 || scale > kGifScaleMax) {
        *error = "the scale " + std::to_string(scale) + " is not from 1 to " +
                 std::to_string(kGifScaleMax);
        return false;
    }
    output = out;
    gifScale = scale;
    started = true;
    return true;
}

bool GifAddFrame(std::string* error) {
    if (!started) {
        *error = "no animation has begun";
        return false;
    }
    if (!opened && !Open(error)) {
        GifReset();
        return false;
    }
    uint8_t rgb[768];
    DacColours(rgb);
    // The whole frame at first and whenever the colours change; else what changed.
    int x0 = 0, y0 = 0, x1 = kScreenWidth, y1 = kScreenHeight;
    const bool whole = framesAdded == 0 || std::memcmp(rgb, previousRgb, sizeof rgb) != 0;
    GifRect rect{};
    if (!whole && !ChangedRect(&x0, &y0, &x1, &y1)) {
        // Nothing changed: the frame still needs its delay, so one pixel as it stands.
        rect = {0, 0, 1, 1};
        pixels.assign(1, vgaFrame[0]);
    } else {
        rect = {x0 * gifScale, GifRowEdge(y0, gifScale), (x1 - x0) * gifScale,
                GifRowEdge(y1, gifScale) - GifRowEdge(y0, gifScale)};
        pixels.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height));
        uint8_t* to = pixels.data();
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = to;
            GifScaleRow(&vgaFrame[y * kScreenWidth + x0], x1 - x0, gifScale, to);
            to += rect.width;
            for (int repeat = GifRowEdge(y + 1, gifScale) - GifRowEdge(y, gifScale); repeat > 1;
                 --repeat) {
                std::memcpy(to, row, static_cast<size_t>(rect.width));
                to += rect.width;
            }
        }
    }
    const bool local = std::memcmp(rgb, globalRgb, sizeof rgb) != 0;
    if (!GifEncodeFrame(rect, GifFrameDelay(framesAdded), pixels.data(), local ? rgb : nullptr,
                        error)) {
        GifReset();
        return false;
    }
    std::memcpy(previousFrame, vgaFrame, sizeof previousFrame);
    std::memcpy(previousRgb, rgb, sizeof previousRgb);
    ++framesAdded;
    return true;
}

bool GifEnd(std::string* error) {
    if (!started) {
        *error = "no animation has begun";
        return false;
    }
    // A walk that showed no frame (a start-up failure) is a GIF of none.
    bool written = (opened || Open(error)) && GifEncodeClose(error);
    opened = false; // closed (or dropped by GifReset below)
    GifReset();
    return written;
}

void GifReset() {
    if (opened) {
        GifEncodeAbort();
    }
    started = false;
    opened = false;
    output = nullptr;
    gifScale = 1;
    framesAdded = 0;
    std::memset(previousFrame, 0, sizeof previousFrame);
    std::memset(previousRgb, 0, sizeof previousRgb);
    std::memset(globalRgb, 0, sizeof globalRgb);
    pixels.clear();
    pixels.shrink_to_fit();
}
