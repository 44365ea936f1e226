// platform_web_world.cpp: the page's worlds of one file (web_world.h): what
// the page gives the program, and the page's codecs (web/src/codecs.mjs),
// reached through Module.raywalkWorld and raywalkCodecs (the codecs bundled
// into the page before the program). Each call
// leaves its result in Module.raywalkOut, which the next calls copy out.
#include <emscripten.h>

#include "platform/web_world.h"

// clang-format off
EM_JS(int, PageWorldPart, (int part), {
    const world = Module.raywalkWorld;
    if (!world) return -1;
    if (part === 0) Module.raywalkOut = new TextEncoder().encode(world.label);
    else if (world.link !== undefined) Module.raywalkOut = new TextEncoder().encode(world.link);
    else Module.raywalkOut = world.bytes;
    return world.link !== undefined ? 1 : 0;
});
EM_JS(int, PageOutSize, (), { return Module.raywalkOut ? Module.raywalkOut.length : 0; });
// Forgets the result once it is copied, so each result can be taken only once, and PageOutSize
// must be asked first: afterwards it answers 0. The room at `to` must hold that many bytes.
EM_JS(void, PageOutCopy, (uint8_t* to), {
    HEAPU8.set(Module.raywalkOut, to);
    Module.raywalkOut = null;
});
EM_JS(int, PageListZip, (const uint8_t* zip, int size), {
    try {
        // The list stays in Module.raywalkZip for PageZipMember to index. slice hands the codec
        // its own copy, not a view of the program's memory.
        Module.raywalkZip = raywalkCodecs.listZip(HEAPU8.slice(zip, zip + size));
        return Module.raywalkZip.length;
    } catch (error) {
        // Kept apart from 0, which is a readable archive with no members.
        return -1;
    }
});
// Returns the size and leaves the name as the pending result. A double carries whole sizes exactly
// up to 2^53, where an int would stop at 2^31 - 1.
EM_JS(double, PageZipMember, (int index), {
    const member = Module.raywalkZip[index];
    Module.raywalkOut = new TextEncoder().encode(member.name);
    return member.size;
});
// Works from the archive's bytes again, not from the list PageListZip kept. An empty byte array
// still counts as true in JavaScript, so an empty member gives 1.
EM_JS(int, PageReadZip, (const uint8_t* zip, int size, int index), {
    Module.raywalkOut = raywalkCodecs.readZip(HEAPU8.slice(zip, zip + size), index);
    return Module.raywalkOut ? 1 : 0;
});
// Returns 0 for read, 1 for unreadable, 2 for not indexed. Only on 0 are the four ints of shape
// filled (width, height, then the lengths of palette and indices) and the picture kept for
// PagePictureCopy.
EM_JS(int, PageDecodePng, (const uint8_t* png, int size, double maxPixels, int* shape), {
    const picture = raywalkCodecs.decodePng(HEAPU8.slice(png, png + size), maxPixels);
    if (picture.result !== "read") return picture.result === "not-indexed" ? 2 : 1;
    HEAP32[shape >> 2] = picture.width;
    HEAP32[(shape >> 2) + 1] = picture.height;
    HEAP32[(shape >> 2) + 2] = picture.palette.length;
    HEAP32[(shape >> 2) + 3] = picture.indices.length;
    Module.raywalkPicture = picture;
    return 0;
});
EM_JS(void, PagePictureCopy, (uint8_t* palette, uint8_t* indices), {
    HEAPU8.set(Module.raywalkPicture.palette, palette);
    HEAPU8.set(Module.raywalkPicture.indices, indices);
    Module.raywalkPicture = null;
});
// clang-format on

namespace {

std::string TakeOut() {
    std::string bytes(static_cast<size_t>(PageOutSize()), '\0');
    PageOutCopy(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

const uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

} // namespace

bool WebGivenWorld(WebWorld* world) {
    if (PageWorldPart(0) < 0) {
        return false;
    }
    world->label = TakeOut();
    // The label has to be taken before this call, which replaces the pending result with the link
    // or the bytes.
    world->link = PageWorldPart(1) == 1;
    world->bytes = TakeOut();
    return true;
}

bool WebListZip(const std::string& zip, std::vector<WebZipMember>* members) {
    const int count = PageListZip(Bytes(zip), static_cast<int>(zip.size()));
    if (count < 0) {
        return false;
    }
    // Reached only after a successful listing, so a failure leaves the caller's members as they
    // were.
    members->clear();
    for (int i = 0; i < count; ++i) {
        const double size = PageZipMember(i);
        members->push_back(WebZipMember{TakeOut(), static_cast<uint64_t>(size)});
    }
    return true;
}

bool WebReadZip(const std::string& zip, size_t index, std::string* bytes) {
    if (PageReadZip(Bytes(zip), static_cast<int>(zip.size()), static_cast<int>(index)) == 0) {
        return false;
    }
    *bytes = TakeOut();
    return true;
}

WebPngResult WebDecodePng(const uint8_t* data, size_t size, uint64_t maxPixels, int* width,
                          int* height, std::vector<uint8_t>* paletteRgb,
                          std::vector<uint8_t>* indices) {
    int shape[4] = {};
    const int result =
        PageDecodePng(data, static_cast<int>(size), static_cast<double>(maxPixels), shape);
    if (result != 0) {
        return result == 2 ? WebPngResult::kNotIndexed : WebPngResult::kUnreadable;
    }
    *width = shape[0];
    *height = shape[1];
    // Both vectors get their full length before the copy, since the page writes straight into
    // their storage and cannot grow them.
    paletteRgb->assign(static_cast<size_t>(shape[2]), 0);
    indices->assign(static_cast<size_t>(shape[3]), 0);
    PagePictureCopy(paletteRgb->data(), indices->data());
    return WebPngResult::kRead;
}
