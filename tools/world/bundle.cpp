// bundle.cpp: the rules of a .raywalk bundle and its unpacking (bundle.h).
#include "world/bundle.h"

#include <cstdio>

#include "platform/platform.h"
#include "world/files.h"
#include "world/import.h"
#include "world/json_text.h"
#include "world/png_reader.h"
#include "world/worldmap.h"

#ifndef RAYWALK_VERSION
// It has to be a string literal, because ReadInfo joins it to the literals on either side of it.
// The same text goes into each bundle made, and UnpackBundle compares it with the recorded version
// to decide whether the recorded hash must match.
#define RAYWALK_VERSION "0"
#endif

namespace {

// These three names fill slots 0 to 2 of the list of known members in UnpackBundle, ahead of the
// pictures. That function uses the slot numbers directly, so a change of order there has to reach
// every such use.
constexpr const char* kMapMember = "world.txt";
constexpr const char* kInfoMember = "world.json";
constexpr const char* kPaletteMember = "palette.pal";
constexpr size_t kPictures = 17;    // the title, then textures 1..16
// The code below also relies on this order through bare indices: 2 is the palette and 3 the map.
// With 17 pictures from index 4, a set needs at least 21 files, the last picture being at index
// 20.
constexpr size_t kFirstPicture = 4; // in the hash's order: tables, def, palette, map, pictures

// Labels and member names can come from the bundle or its user, so they pass through PrintableText
// before they enter a message.
std::string Quote(const std::string& name) {
    return "'" + PrintableText(name) + "'";
}

std::string Member(const std::string& label, const std::string& name) {
    return Quote(label) + ": member " + Quote(name);
}

// A name that reaches out of the folder it is unpacked into.
bool LeavesFolder(const std::string& name) {
    // Refuses an empty name, one that starts at a root with either slash, and one with a colon
    // second, as in "C:x", which names a drive on Windows.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) {
        return true;
    }
    // Walks the name part by part, splitting at both kinds of slash. "a/../b" gives "a", then
    // "..", and is refused; "a..b" is one part that merely contains dots, and passes.
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        // On the last part END is npos. The length is then larger than what remains, and substr
        // cuts it to the end of the name.
        if (name.substr(start, end - start) == "..") {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

std::string Hex(const uint8_t* rgb) {
    // Exactly enough room: "#", six hex digits and the closing NUL. The bytes 252, 0, 16 give
    // "#fc0010".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// Fills *info from world.json. Strings are read before the format is judged, so that the message
// about a newer format can name the raywalk that made the bundle.
bool ReadInfo(const std::string& label, const std::string& text, BundleInfo* info,
              std::string* error) {
    std::vector<JsonMember> json;
    const std::string bad = Member(label, kInfoMember) + " is no description of a world: ";
    if (!ReadJsonObject(text, &json)) {
        *error = bad + "not a JSON object";
        return false;
    }
    const auto text_of = [&](const char* key, std::string* value) {
        const JsonMember* const at = FindJsonMember(json, key);
        if (at == nullptr) {
            // A missing string is no error: the field keeps what it had, which is empty for the
            // fresh BundleInfo that UnpackBundle passes. Only a value of another kind is refused.
            return true;
        }
        if (at->kind != JsonKind::kString) {
            *error = bad + "\"" + key + "\" is not a string";
            return false;
        }
        *value = at->text;
        return true;
    };
    if (!text_of("raywalk", &info->version) || !text_of("name", &info->name) ||
        !text_of("author", &info->author) || !text_of("description", &info->description) ||
        !text_of("sha256", &info->sha256)) {
        return false;
    }
    const JsonMember* const format = FindJsonMember(json, "format");
    // Unlike the strings, the format is required, and 0 counts as missing.
    if (format == nullptr || format->kind != JsonKind::kWhole || format->whole == 0) {
        *error = bad + "no \"format\" (a whole number from 1)";
        return false;
    }
    // Compared at 64 bits, before the cast to int below, so a huge number cannot wrap round into a
    // format that looks readable.
    if (format->whole > static_cast<uint64_t>(kBundleFormat)) {
        *error = Quote(label) + " was made by raywalk " +
                 PrintableText(info->version.empty() ? "?" : info->version) +
                 ", in a newer format (" + std::to_string(format->whole) +
                 ") than this raywalk (" RAYWALK_VERSION ") reads: open it with a newer raywalk";
        return false;
    }
    info->format = static_cast<int>(format->whole);
    return true;
}

bool ReadPalette(const std::string& label, const std::string& bytes, std::vector<uint8_t>* out,
                 std::string* error) {
    // The length must be exact, since later code reads 256 triples from this palette by position.
    if (bytes.size() != 768) {
        *error = Member(label, kPaletteMember) + " holds " + std::to_string(bytes.size()) +
                 " bytes, not 768 (256 colours of 3 values)";
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    for (size_t i = 0; i < out->size(); ++i) {
        // Components are 6-bit. WorldFiles widens them to 8 bits for the PCX colour tables, and a
        // value above 63 would lose its top bits there.
        if ((*out)[i] > 63) {
            *error = Member(label, kPaletteMember) + " holds " + std::to_string((*out)[i]) +
                     " at byte " + std::to_string(i) + ": a palette's values are 0..63";
            return false;
        }
    }
    return true;
}

// Decodes picture K and hands over its indices only once size, colours and indices have all been
// checked. PALETTE must already be the world's, with 768 bytes, because the colours are compared
// with it.
bool ReadPicture(const std::string& label, const std::string& name, const std::string& png,
                 size_t k, const std::vector<uint8_t>& palette, std::vector<uint8_t>* indices,
                 std::string* error) {
    IndexedImage image;
    const IndexedPngResult result =
        DecodeIndexedPng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &image);
    if (result == IndexedPngResult::kUnreadable) {
        *error = Member(label, name) + " is no PNG picture that can be read";
        return false;
    }
    if (result == IndexedPngResult::kNotIndexed) {
        *error = Member(label, name) +
                 " is not an indexed PNG of 8 bits a pixel (a picture in the world's palette)";
        return false;
    }
    if (image.width != BundlePictureWidth(k) || image.height != BundlePictureHeight(k)) {
        *error = Member(label, name) + " is " + std::to_string(image.width) + " x " +
                 std::to_string(image.height) + " pixels, not " +
                 std::to_string(BundlePictureWidth(k)) + " x " +
                 std::to_string(BundlePictureHeight(k));
        return false;
    }
    // The PNG may carry fewer colours than the world's palette: only those it has are compared,
    // entry by entry. A picture with 16 entries is checked against the world's first 16.
    const size_t entries = image.paletteRgb.size() / 3;
    for (size_t i = 0; i < entries; ++i) {
        uint8_t rgb[3];
        PaletteRgb(palette.data(), static_cast<int>(i), rgb);
        const uint8_t* own = &image.paletteRgb[3 * i];
        if (own[0] != rgb[0] || own[1] != rgb[1] || own[2] != rgb[2]) {
            *error = Member(label, name) + " is not in the world's palette: its colour " +
                     std::to_string(i) + " is " + Hex(own) + ", the world's " + Hex(rgb);
            return false;
        }
    }
    for (const uint8_t index : image.indices) {
        // With 16 entries the highest index allowed is 15, even though the world's palette goes on
        // to 255.
        if (index >= entries) {
            *error = Member(label, name) + " uses colour " + std::to_string(index) +
                     ", which its palette does not hold";
            return false;
        }
    }
    *indices = std::move(image.indices);
    return true;
}

} // namespace

int BundlePictureWidth(size_t k) {
    return k == 0 ? 320 : 64;
}
int BundlePictureHeight(size_t k) {
    return k == 0 ? 200 : 64;
}

// Swaps the last four characters of the built-in file's name for the new ending, so "brick.pcx"
// becomes "brick.png". It relies on a dot and three letters at the end of the name.
std::string BundlePictureName(const std::vector<DataSetFile>& builtIn, size_t k) {
    const std::string& pcx = builtIn[kFirstPicture + k].name;
    return pcx.substr(0, pcx.size() - 4) + ".png";
}

// Starts from a copy of the built-in set and replaces only what the world has of its own.
// BundleMembers and UnpackBundle both hash this result, so any change to the bytes made here
// changes the hash that bundles record.
std::vector<DataSetFile> WorldFiles(const WorldContent& content,
                                    const std::vector<DataSetFile>& builtIn) {
    std::vector<DataSetFile> files = builtIn;
    const std::vector<uint8_t> map = WorldMapBytes(content.cells);
    files[3].bytes.assign(map.begin(), map.end());
    std::vector<uint8_t> palette(files[2].bytes.begin(), files[2].bytes.end());
    if (!content.palette.empty()) {
        palette = content.palette;
        files[2].bytes.assign(palette.begin(), palette.end());
    }
    // Guarantees 256 full triples for the encoder and the loop below, filling a short palette with
    // zeros.
    palette.resize(768, 0);
    for (size_t k = 0; k < kPictures; ++k) {
        std::string& pcx = files[kFirstPicture + k].bytes;
        // The encoder gets a bare pointer with the width and height, so a picture that is not
        // empty must hold width times height indices: 64000 for the title, 4096 for a texture.
        if (!content.pictures[k].empty()) {
            const std::vector<uint8_t> own =
                EncodePcx(content.pictures[k].data(), BundlePictureWidth(k), BundlePictureHeight(k),
                          palette.data());
            pcx.assign(own.begin(), own.end());
        } else if (!content.palette.empty() && pcx.size() >= 769) {
            // A built-in picture keeps its pixels; the colour table at its end
            // becomes the world's, as the encoder writes it.
            const size_t table = pcx.size() - 768;
            for (size_t i = 0; i < 768; ++i) {
                const auto v = static_cast<uint8_t>(palette[i] & 63);
                // Widens 6 bits to 8 by repeating the top two bits at the bottom, so the full
                // range is reached: 63 gives 252 | 3 = 255, 32 gives 128 | 2 = 130, and 0 stays 0.
                pcx[table + i] = static_cast<char>((v << 2) | (v >> 4));
            }
        }
    }
    return files;
}

std::string BundleDescription(const BundleInfo& info) {
    return "{\n  \"format\": " + std::to_string(info.format) +
           ",\n  \"name\": " + JsonString(info.name) +
           ",\n  \"author\": " + JsonString(info.author) +
           ",\n  \"description\": " + JsonString(info.description) +
           ",\n  \"raywalk\": " + JsonString(info.version) +
           ",\n  \"sha256\": " + JsonString(info.sha256) + "\n}\n";
}

std::vector<DataSetFile> BundleMembers(const WorldContent& content, const std::string& mapText,
                                       const std::vector<DataSetFile>& builtIn, BundleInfo* info) {
    // Format, version and hash are set before BundleDescription runs below, since it writes them
    // out of *info. Name, author and description stay as the caller gave them.
    info->format = kBundleFormat;
    info->version = RAYWALK_VERSION;
    info->sha256 = Sha256Hex(DataSetSha256(WorldFiles(content, builtIn)));
    std::vector<DataSetFile> members;
    members.push_back(DataSetFile{kMapMember, mapText});
    members.push_back(DataSetFile{kInfoMember, BundleDescription(*info)});
    std::vector<uint8_t> palette(builtIn[2].bytes.begin(), builtIn[2].bytes.end());
    if (!content.palette.empty()) {
        palette = content.palette;
        members.push_back(DataSetFile{kPaletteMember, std::string(palette.begin(), palette.end())});
    }
    palette.resize(768, 0);
    IndexedImage image;
    // Every picture shares this one table of all 256 colours, made with the same PaletteRgb that
    // ReadPicture uses for its comparison.
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        PaletteRgb(palette.data(), i, rgb);
        image.paletteRgb.insert(image.paletteRgb.end(), rgb, rgb + 3);
    }
    for (size_t k = 0; k < kPictures; ++k) {
        // An empty picture means the built-in one, which the bundle leaves out; UnpackBundle takes
        // it from its own built-in set.
        if (content.pictures[k].empty()) {
            continue;
        }
        image.width = BundlePictureWidth(k);
        image.height = BundlePictureHeight(k);
        image.indices = content.pictures[k];
        const std::vector<uint8_t> png = EncodeIndexedPng(image);
        if (png.empty()) {
            // One failed picture gives up the whole list, so a caller never gets a bundle that
            // lacks a picture.
            return {};
        }
        members.push_back(
            DataSetFile{BundlePictureName(builtIn, k), std::string(png.begin(), png.end())});
    }
    return members;
}

bool UnpackBundle(const std::string& label, const std::string& zip, std::vector<DataSetFile>* files,
                  BundleInfo* info, std::string* error, WorldContent* unpacked) {
    // Needed first: the built-in set supplies the picture names the members are matched against,
    // and every file the bundle does not replace.
    std::vector<DataSetFile> builtIn;
    if (!BuiltInDataSetFiles(&builtIn, error)) {
        return false;
    }
    if (zip.size() > kBundleFileLimit) {
        *error = Quote(label) + " is longer than " + std::to_string(kBundleFileLimit) +
                 " bytes, more than any world";
        return false;
    }
    std::vector<ZipMember> members;
    if (!ListZipMembers(zip, &members)) {
        *error = Quote(label) + " is damaged or is no raywalk world (no zip file)";
        return false;
    }
    // Each member's name and stated size, before anything is unpacked.
    std::vector<std::string> known = {kMapMember, kInfoMember, kPaletteMember};
    for (size_t k = 0; k < kPictures; ++k) {
        known.push_back(BundlePictureName(builtIn, k));
    }
    // Maps each zip member to its place in KNOWN, with -1 for no match. Members may therefore
    // stand in any order in the zip.
    std::vector<int> slot(members.size(), -1);
    std::vector<bool> seen(known.size(), false);
    uint64_t total = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        const ZipMember& member = members[i];
        if (LeavesFolder(member.name)) {
            *error = Member(label, member.name) + " would leave the world's folder";
            return false;
        }
        for (size_t k = 0; k < known.size(); ++k) {
            if (member.name == known[k]) {
                slot[i] = static_cast<int>(k);
            }
        }
        if (slot[i] < 0) {
            *error = Member(label, member.name) +
                     " is no part of a world (world.txt, world.json, palette.pal, title.png and "
                     "the textures' PNGs: " +
                     known[4] + " to " + known.back() + ")";
            return false;
        }
        if (seen[static_cast<size_t>(slot[i])]) {
            *error = Member(label, member.name) + " is there twice";
            return false;
        }
        seen[static_cast<size_t>(slot[i])] = true;
        if (member.encrypted) {
            *error = Member(label, member.name) + " is encrypted, and a world's members never are";
            return false;
        }
        // Slot 1 is world.json, which has a smaller limit of its own.
        const size_t limit = slot[i] == 1 ? kBundleDescriptionLimit : kBundleMemberLimit;
        if (member.size > limit) {
            *error = Member(label, member.name) + " unpacks to " + std::to_string(member.size) +
                     " bytes, more than the " + std::to_string(limit) + " it may";
            return false;
        }
        // The sum cannot overflow: each size has passed its limit, and the loop stops as soon as
        // the total goes over its own.
        total += member.size;
        if (total > kBundleTotalLimit) {
            *error = Quote(label) + " unpacks to more than " + std::to_string(kBundleTotalLimit) +
                     " bytes, more than any world";
            return false;
        }
    }
    // Only slots 0 and 1, the map and the description, are required. The palette and pictures may
    // be absent.
    for (size_t k = 0; k < 2; ++k) {
        if (!seen[k]) {
            *error = Quote(label) + " is no raywalk world: it has no member " + Quote(known[k]);
            return false;
        }
    }
    // Indexed by slot, not by place in the zip. A member that is absent leaves an empty string, so
    // SEEN is what tells absent from empty.
    std::vector<std::string> bytes(known.size());
    for (size_t i = 0; i < members.size(); ++i) {
        // Passes on the stated size that the limits were checked against; a member that unpacks to
        // another size is refused.
        if (!ReadZipMember(zip, i, members[i].size, &bytes[static_cast<size_t>(slot[i])])) {
            *error = Member(label, members[i].name) + " is damaged";
            return false;
        }
    }

    *info = BundleInfo{};
    if (!ReadInfo(label, bytes[1], info, error)) {
        return false;
    }
    WorldContent content;
    MapFile map;
    ReadMapText(bytes[0], kMapMember, &map);
    // The message gives the first error in full and only counts the others.
    if (!map.errors.empty()) {
        *error = Quote(label) + ": " + FormatMapNote(map, map.errors[0]);
        if (map.errors.size() > 1) {
            *error += " (and " + std::to_string(map.errors.size() - 1) + " more)";
        }
        return false;
    }
    content.cells = map.cells;
    std::vector<uint8_t> palette(builtIn[2].bytes.begin(), builtIn[2].bytes.end());
    // The palette is settled before the pictures, because each picture is checked against it.
    // Without a member of its own the world uses the built-in one.
    if (seen[2]) {
        if (!ReadPalette(label, bytes[2], &content.palette, error)) {
            return false;
        }
        palette = content.palette;
    }
    palette.resize(768, 0);
    for (size_t k = 0; k < kPictures; ++k) {
        if (seen[3 + k] && !ReadPicture(label, known[3 + k], bytes[3 + k], k, palette,
                                        &content.pictures[k], error)) {
            return false;
        }
    }
    *files = WorldFiles(content, builtIn);
    // This raywalk makes the very set the bundle records: any other set is a
    // damaged member that its checks let through.
    if (info->version == RAYWALK_VERSION && !info->sha256.empty() &&
        info->sha256 != Sha256Hex(DataSetSha256(*files))) {
        *error = Quote(label) +
                 " is damaged: it unpacks to another data set than the one it "
                 "records (SHA-256 " +
                 PrintableText(info->sha256) + ")";
        return false;
    }
    // The content is moved out last, when every check has passed and nothing here needs it any
    // more.
    if (unpacked != nullptr) {
        *unpacked = std::move(content);
    }
    return true;
}

// Each character adds 6 bits, and a byte is taken out whenever 8 or more are waiting. "QQ" is 16
// and 16: the bits make 1040 with 12 waiting, 1040 >> 4 is 65, so the byte is "A" and the last 4
// bits are dropped.
bool DecodeBase64Url(const std::string& text, std::string* bytes, size_t* badAt) {
    bytes->clear();
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int value = -1;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '-') {
            value = 62;
        } else if (c == '_') {
            value = 63;
        }
        // Padding "=" and the "+" and "/" of ordinary base64 end here too, as they have no value
        // in this alphabet.
        if (value < 0) {
            *badAt = i;
            return false;
        }
        // Old bits run off the top of the 32-bit value harmlessly: at most 12 are waiting at any
        // time, and the mask below keeps just the 8 wanted.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes->push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    // One character left over holds no whole byte.
    if (text.size() % 4 == 1) {
        *badAt = text.size() - 1;
        return false;
    }
    return true;
}

std::string BundleHashNote(const std::string& label, const std::vector<DataSetFile>& files,
                           const BundleInfo& info) {
    // Hashes the files as unpacked here and compares the text exactly, so the recorded hash has to
    // be written the way Sha256Hex writes it.
    const std::string here = Sha256Hex(DataSetSha256(files));
    if (info.sha256.empty() || info.sha256 == here) {
        return "";
    }
    return "note: " + Quote(label) + " was made on a data set with SHA-256 " +
           PrintableText(info.sha256) + "; unpacked by this raywalk it is " + here +
           " (its built-in pictures or tables differ from those of raywalk " +
           PrintableText(info.version) + ")";
}
