// gif_encode.h: the GIF encoder under gif_writer.h's plan.
//
// Owns the GIF file's form: GIF89a, a logical screen with one global colour
// table of 256 entries, the loop for ever (NETSCAPE2.0), and per frame its
// delay (left in place: no disposal), its rectangle, an optional local colour
// table and its pixels, LZW-compressed. One implementation per build:
// gif_encode_giflib.cpp (giflib, the native programs) and gif_encode_page.cpp
// (the page's encoder, through the browser backend). Called by gif_writer.cpp only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct GifRect {
    int left;
    int top;
    int width;
    int height;
};

// Starts the file with a `width` x `height` screen and the colour table `rgb`
// (256 entries, R, G, B each). `out` is the native encoder's file.
bool GifEncodeOpen(std::FILE* out, int width, int height, const uint8_t* rgb, std::string* error);
// One frame: `pixels` holds rect.width x rect.height palette indices, row by
// row; `localRgb` is the frame's own colour table, or null for the global one.
bool GifEncodeFrame(const GifRect& rect, uint16_t delay, const uint8_t* pixels,
                    const uint8_t* localRgb, std::string* error);
// The trailer; the file is complete.
bool GifEncodeClose(std::string* error);
// Drops what was started, writing nothing more.
void GifEncodeAbort();
