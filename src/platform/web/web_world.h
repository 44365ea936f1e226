// web_world.h: the page's worlds of one file, for tools/world/bundle_web.cpp
// and tools/page.cpp (web_world.cpp): the world the page was given
// (a dropped or picked .raywalk, or the address's #world=) and the page's
// JavaScript codecs for the zips and PNGs inside one, and for pictures of
// one's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The world the page gives the program: its name in messages (a file's name,
// or "#world=") and either the file's bytes or the link's base64url text.
struct WebWorld {
    std::string label;
    std::string bytes;
    bool link = false; // `bytes` holds the link's text
};
// False when the page gives none (the built-in world is walked).
bool WebGivenWorld(WebWorld* world);

// A member of a zip as its central directory states it.
struct WebZipMember {
    std::string name;
    uint64_t size = 0;
    bool encrypted = false;
};
// The page's view of a zip's directory, as libzip's (web/src/codecs.mjs);
// false when it is none.
bool WebListZip(const std::string& zip, std::vector<WebZipMember>* members);
// Member INDEX, unpacked, its size and CRC checked; false when it cannot be.
bool WebReadZip(const std::string& zip, size_t index, std::string* bytes);

// fast-png's reading of a PNG to its samples as the file holds them, for
// DecodePngSamples (tools/world/png_reader.h, whose PngSamples this mirrors):
// false with fast-png's reason for a file that is no PNG or is damaged; a
// picture of more than maxPixels pixels comes back with its header's fields
// alone.
struct WebPngSamples {
    int width = 0;
    int height = 0;
    int colourType = 0;
    int bitDepth = 0;
    std::vector<uint16_t> samples;
    std::vector<uint8_t> paletteRgb;
    std::vector<uint8_t> paletteAlpha;
    bool hasKey = false;
    uint16_t key[3] = {};
};
bool WebDecodePngSamples(const uint8_t* data, size_t size, uint64_t maxPixels,
                         WebPngSamples* samples, std::string* error);
// fast-png's indexed PNG of a picture, 8 bits a pixel; false when it cannot
// be written (no palette, more than 256 entries, indices not width x height).
bool WebEncodeIndexedPng(int width, int height, const std::vector<uint8_t>& paletteRgb,
                         const std::vector<uint8_t>& indices, std::string* png);
