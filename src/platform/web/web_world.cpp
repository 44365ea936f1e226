// web_world.cpp: the page's worlds of one file (web_world.h): what
// the page gives the program, and the page's codecs (web/src/codecs.mjs),
// reached through Module.raywalkWorld and raywalkCodecs (the codecs bundled
// into the page before the program). Each call
// leaves its result in Module.raywalkOut, which the next calls copy out.
#include <emscripten.h>

#include "platform/web/web_world.h"

// clang-format off
EM_JS(int, PageWorldPart, (int part), {
    const world = Module.raywalkWorld;
    if (!world) return -1;
    if (part === 0) Module.raywalkOut = new TextEncoder().encode(world.label);
    else if (world.link !== undefined) Module.raywalkOut = new TextEncoder().encode(world.link);
    else Module.raywalkOut = world.bytes;
    return world.link !== undefined ? 1 : 0;
});
// Gives 0 both for an empty result and for none left.
EM_JS(int, PageOutSize, (), { return Module.raywalkOut ? Module.raywalkOut.length : 0; });
// Hands a result over once: it is dropped after the copy, so the size has to be asked for first,
// and `to` must have room for that many bytes.
EM_JS(void, PageOutCopy, (uint8_t* to), {
    HEAPU8.set(Module.raywalkOut, to);
    Module.raywalkOut = null;
});
// The slice gives the codec its own copy of the zip's bytes. The list stays in Module.raywalkZip,
// where PageZipMember looks members up by index; -1 keeps a zip that cannot be listed apart from
// an empty one, which gives 0.
EM_JS(int, PageListZip, (const uint8_t* zip, int size), {
    try {
        Module.raywalkZip = raywalkCodecs.listZip(HEAPU8.slice(zip, zip + size));
        return Module.raywalkZip.length;
    } catch (error) {
        return -1;
    }
});
// The name goes over one byte a character, not as UTF-8: a character of code 0xE9 becomes the
// single byte E9, where TextEncoder would write C3 A9. The size returns as a double, which is
// exact up to 2^53, beyond an int's range.
EM_JS(double, PageZipMember, (int index, int* encrypted), {
    const member = Module.raywalkZip[index];
    Module.raywalkOut = Uint8Array.from(member.name, (c) => c.charCodeAt(0));
    HEAP32[encrypted >> 2] = member.encrypted ? 1 : 0;
    return member.size;
});
// Works from the zip's bytes alone, so no PageListZip need come before it.
EM_JS(int, PageReadZip, (const uint8_t* zip, int size, int index), {
    Module.raywalkOut = raywalkCodecs.readZip(HEAPU8.slice(zip, zip + size), index);
    return Module.raywalkOut ? 1 : 0;
});
// Leaves one of two things behind: on 0 the reason, as text for TakeOut; on 1 the picture, kept in
// Module.raywalkPicture until PageSamplesCopy, with its sizes in the 11 ints at `shape`.
EM_JS(int, PageDecodePngSamples, (const uint8_t* png, int size, double maxPixels, int* shape), {
    const picture = raywalkCodecs.decodePngSamples(HEAPU8.slice(png, png + size), maxPixels);
    if (picture.result === "unreadable") {
        Module.raywalkOut = new TextEncoder().encode(picture.message);
        return 0;
    }
    const key = picture.key || [];
    HEAP32.set([picture.width, picture.height, picture.colourType, picture.bitDepth,
                picture.samples.length, picture.palette.length, picture.paletteAlpha.length,
                picture.key ? 1 : 0, key[0] || 0, key[1] || 0, key[2] || 0], shape >> 2);
    Module.raywalkPicture = picture;
    return 1;
});
// The three targets must already have the lengths that `shape` gave. HEAPU16 is indexed by 16-bit
// element, hence the shift: byte address 4096 is index 2048.
EM_JS(void, PageSamplesCopy, (uint16_t* samples, uint8_t* palette, uint8_t* paletteAlpha), {
    const picture = Module.raywalkPicture;
    HEAPU16.set(picture.samples, samples >> 1);
    HEAPU8.set(picture.palette, palette);
    HEAPU8.set(picture.paletteAlpha, paletteAlpha);
    Module.raywalkPicture = null;
});
EM_JS(int, PageEncodeIndexedPng, (int width, int height, const uint8_t* palette, int paletteSize,
                                  const uint8_t* indices), {
    try {
        Module.raywalkOut = raywalkCodecs.encodeIndexedPng(width, height,
            HEAPU8.slice(palette, palette + paletteSize),
            HEAPU8.slice(indices, indices + width * height));
        return 1;
    } catch (error) {
        return 0;
    }
});
// clang-format on

namespace {

// Moves the last call's result into a string; it has to run before another call overwrites
// Module.raywalkOut.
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
    // The label is taken before part 1 is asked for, since both parts pass through the same
    // Module.raywalkOut.
    world->label = TakeOut();
    world->link = PageWorldPart(1) == 1;
    world->bytes = TakeOut();
    return true;
}

bool WebListZip(const std::string& zip, std::vector<WebZipMember>* members) {
    const int count = PageListZip(Bytes(zip), static_cast<int>(zip.size()));
    if (count < 0) {
        return false;
    }
    // Cleared only once the listing has succeeded, so a failure leaves the caller's list as it
    // was.
    members->clear();
    for (int i = 0; i < count; ++i) {
        int encrypted = 0;
        const double size = PageZipMember(i, &encrypted);
        members->push_back(WebZipMember{TakeOut(), static_cast<uint64_t>(size), encrypted != 0});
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

bool WebDecodePngSamples(const uint8_t* data, size_t size, uint64_t maxPixels,
                         WebPngSamples* samples, std::string* error) {
    // Filled in the order read below: four header fields, three array lengths, the key's flag,
    // then its three values, which are 0 without a key.
    int shape[11] = {};
    if (PageDecodePngSamples(data, static_cast<int>(size), static_cast<double>(maxPixels), shape) ==
        0) {
        *error = TakeOut();
        return false;
    }
    samples->width = shape[0];
    samples->height = shape[1];
    samples->colourType = shape[2];
    samples->bitDepth = shape[3];
    // The lengths count elements, not bytes. The vectors are sized here because PageSamplesCopy
    // writes straight into their storage.
    samples->samples.assign(static_cast<size_t>(shape[4]), 0);
    samples->paletteRgb.assign(static_cast<size_t>(shape[5]), 0);
    samples->paletteAlpha.assign(static_cast<size_t>(shape[6]), 0);
    samples->hasKey = shape[7] != 0;
    for (int c = 0; c < 3; ++c) {
        samples->key[c] = static_cast<uint16_t>(shape[8 + c]);
    }
    PageSamplesCopy(samples->samples.data(), samples->paletteRgb.data(),
                    samples->paletteAlpha.data());
    return true;
}

bool WebEncodeIndexedPng(int width, int height, const std::vector<uint8_t>& paletteRgb,
                         const std::vector<uint8_t>& indices, std::string* png) {
    // Checked before the call because the page reads width * height bytes from the pointer,
    // whatever the vector holds: 4 x 3 needs exactly 12 indices. Widening to size_t first keeps a
    // large product from overflowing int.
    if (indices.size() != static_cast<size_t>(width) * static_cast<size_t>(height) ||
        PageEncodeIndexedPng(width, height, paletteRgb.data(), static_cast<int>(paletteRgb.size()),
                             indices.data()) == 0) {
        return false;
    }
    *png = TakeOut();
    return true;
}
