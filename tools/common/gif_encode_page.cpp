// gif_encode_page.cpp: the GIF encoder in the page (gif_encode.h): the page's
// own, through the browser backend (platform/web/web.h). The page keeps the file
// in memory and offers it as a download; nothing here can fail.
#include "common/gif_encode.h"
#include "platform/web/web.h"

bool GifEncodeOpen(std::FILE*, int width, int height, const uint8_t* rgb, std::string*) {
    WebGifOpen(width, height, rgb);
    return true;
}

bool GifEncodeFrame(const GifRect& rect, uint16_t delay, const uint8_t* pixels,
                    const uint8_t* localRgb, std::string*) {
    WebGifFrame(rect.left, rect.top, rect.width, rect.height, delay, pixels, localRgb);
    return true;
}

bool GifEncodeClose(std::string*) {
    WebGifClose();
    return true;
}

// What the page has begun is dropped with the page's run.
void GifEncodeAbort() {}
