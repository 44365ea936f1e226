// web_gif.cpp: the page's GIF encoder for the page's program (web.h): each
// call goes to web/gif_encoder.js (omggif, bundled into the module), which
// hands the finished file to the page.
#include <emscripten/emscripten.h>

#include "platform/web/web.h"

// clang-format off
EM_JS(int, PageGifScale, (), {
    const scale = Module.raywalkTest && Module.raywalkTest.gif;
    const number = Number(scale);
    const whole = number >= 1 && number <= 99 && String(number) === String(scale);
    return !scale ? 0 : whole ? number : -1;
});
EM_JS(void, PageGifOpen, (int width, int height, const uint8_t* rgb),
      { raywalkGif.open(width, height, HEAPU8.subarray(rgb, rgb + 768)); });
EM_JS(void, PageGifFrame, (int left, int top, int width, int height, int delay,
                           const uint8_t* pixels, const uint8_t* localRgb), {
    raywalkGif.frame(left, top, width, height, delay,
                     HEAPU8.subarray(pixels, pixels + width * height),
                     localRgb ? HEAPU8.subarray(localRgb, localRgb + 768) : null);
});
EM_JS(void, PageGifClose, (), { raywalkGif.close(); });
EM_JS(void, PageGifProgress, (double frames, double total),
      { Module.raywalkPage.gifProgress(frames, total); });
// clang-format on

int WebGifScale() {
    return PageGifScale();
}

void WebGifOpen(int width, int height, const uint8_t* rgb) {
    PageGifOpen(width, height, rgb);
}

void WebGifFrame(int left, int top, int width, int height, int delay, const uint8_t* pixels,
                 const uint8_t* localRgb) {
    PageGifFrame(left, top, width, height, delay, pixels, localRgb);
}

void WebGifClose() {
    PageGifClose();
}

void WebGifProgress(uint64_t frames, uint64_t total) {
    PageGifProgress(static_cast<double>(frames), static_cast<double>(total));
}
