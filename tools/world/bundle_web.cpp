// bundle_web.cpp: the page's side of bundles (bundle.h) and of PNGs
// (png_reader.h: a PNG's samples, indexed PNGs read and written): the page's
// JavaScript codecs (platform/web/web_world.h), and the built-in set the page
// carries, read from its own files.
#include <algorithm>
#include <utility>

#include "platform/web/web_world.h"
#include "world/bundle.h"
#include "world/png_reader.h"

// Keeps the listing's order, so that a place in MEMBERS can serve as the index for ReadZipMember.
// MEMBERS is changed only when the whole listing succeeded.
bool ListZipMembers(const std::string& zip, std::vector<ZipMember>* members) {
    std::vector<WebZipMember> listed;
    if (!WebListZip(zip, &listed)) {
        return false;
    }
    members->clear();
    for (const WebZipMember& member : listed) {
        members->push_back(ZipMember{member.name, member.size, member.encrypted});
    }
    return true;
}

// The length is compared after the member is read, so on false BYTES may hold data that must not
// be used.
bool ReadZipMember(const std::string& zip, size_t index, uint64_t size, std::string* bytes) {
    return WebReadZip(zip, index, bytes) && bytes->size() == size;
}

// The set is read on the first call and kept for later ones. Each caller gets its own copy and may
// change it freely.
bool BuiltInDataSetFiles(std::vector<DataSetFile>* files, std::string* error) {
    static std::vector<DataSetFile> carried;
    if (carried.empty() && !ReadDataSetFiles("", &carried, error)) {
        return false;
    }
    *files = carried;
    return true;
}

// SAMPLES is reset before decoding, so after a failure it holds an empty result and nothing from
// an earlier picture.
bool DecodePngSamples(const uint8_t* data, size_t size, uint64_t maxPixels, PngSamples* samples,
                      std::string* error) {
    *samples = PngSamples{};
    WebPngSamples read;
    if (!WebDecodePngSamples(data, size, maxPixels, &read, error)) {
        return false;
    }
    samples->width = read.width;
    samples->height = read.height;
    samples->colourType = read.colourType;
    samples->bitDepth = read.bitDepth;
    samples->samples = std::move(read.samples);
    samples->paletteRgb = std::move(read.paletteRgb);
    samples->paletteAlpha = std::move(read.paletteAlpha);
    samples->hasKey = read.hasKey;
    // All three key values are copied whatever hasKey says, so look at hasKey before using them.
    std::copy(read.key, read.key + 3, samples->key);
    return true;
}

// An empty result means failure. It cannot be mistaken for a picture, as every PNG begins with an
// eight-byte signature.
std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& image) {
    std::string png;
    if (!WebEncodeIndexedPng(image.width, image.height, image.paletteRgb, image.indices, &png)) {
        return {};
    }
    return std::vector<uint8_t>(png.begin(), png.end());
}
