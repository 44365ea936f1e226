// bundle_web.cpp: the page's side of bundles (bundle.h) and of indexed PNGs
// (png_reader.h): the page's JavaScript codecs (platform/web_world.h), and
// the built-in set the page carries, read from its own files.
#include "platform/web_world.h"
#include "world/bundle.h"
#include "world/png_reader.h"

bool ListZipMembers(const std::string& zip, std::vector<ZipMember>* members) {
    std::vector<WebZipMember> listed;
    if (!WebListZip(zip, &listed)) {
        return false;
    }
    members->clear();
    for (const WebZipMember& member : listed) {
        members->push_back(ZipMember{member.name, member.size});
    }
    return true;
}

bool ReadZipMember(const std::string& zip, size_t index, uint64_t size, std::string* bytes) {
    return WebReadZip(zip, index, bytes) && bytes->size() == size;
}

bool BuiltInDataSetFiles(std::vector<DataSetFile>* files, std::string* error) {
    static std::vector<DataSetFile> carried;
    if (carried.empty() && !ReadDataSetFiles("", &carried, error)) {
        return false;
    }
    *files = carried;
    return true;
}

IndexedPngResult DecodeIndexedPng(const uint8_t* data, size_t size, IndexedImage* image) {
    switch (WebDecodePng(data, size, kIndexedPngMaxPixels, &image->width, &image->height,
                         &image->paletteRgb, &image->indices)) {
    case WebPngResult::kRead:
        return IndexedPngResult::kRead;
    case WebPngResult::kNotIndexed:
        return IndexedPngResult::kNotIndexed;
    case WebPngResult::kUnreadable:
        break;
    }
    return IndexedPngResult::kUnreadable;
}
