// bundle.h: a world as one file, NAME.raywalk: a zip of
//   world.txt     the map's text form with its legend
//   world.json    the world's name, author and description, the raywalk that
//                 made it, its bundle format and its data set's SHA-256
//   palette.pal   the palette, when it is not the built-in one
//   title.png, brick.png ... (one per picture of bitmaps.def that differs
//                 from the built-in one) indexed PNGs in the world's palette
// in that order, with fixed times and nothing of the maker's machine. The
// tables, and every picture the bundle does not hold, are the built-in ones.
//
// Owns the rules of a bundle: what it may hold and how large, and turning one
// into the files of a data set in memory. The zip and PNG codecs beneath are
// each side's: libzip and libpng natively (bundle_native.cpp), the page's
// JavaScript ones in the browser (bundle_web.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/dataset_hash.h"

inline constexpr int kBundleFormat = 1;                       // what this raywalk reads and writes
inline constexpr size_t kBundleFileLimit = size_t{16} << 20;  // bytes of a .raywalk file
inline constexpr size_t kBundleMemberLimit = size_t{1} << 20; // bytes of one member, unpacked
inline constexpr size_t kBundleTotalLimit = size_t{4} << 20;  // bytes of all members, unpacked
inline constexpr size_t kBundleDescriptionLimit = 64u << 10;  // bytes of world.json

// What world.json says.
struct BundleInfo {
    int format = kBundleFormat;
    std::string name;
    std::string author;
    std::string description;
    std::string version; // the raywalk that made it
    std::string sha256;  // of the data set the bundle unpacks to
};

struct WorldContent;

// Turns the bundle ZIP (the bytes of a .raywalk file, named LABEL in
// messages) into the files of its data set, in the data set hash's order, and
// (when CONTENT is given) into what they are made of. False with *error
// ("'LABEL': member 'NAME' ...") when it is no sound world; nothing is written
// either way.
bool UnpackBundle(const std::string& label, const std::string& zip, std::vector<DataSetFile>* files,
                  BundleInfo* info, std::string* error, WorldContent* content = nullptr);
// "" when FILES' hash is the one INFO records (or it records none); else a
// note saying so: a world made by another raywalk, whose built-in pictures or
// tables differ from these. (A world made by this raywalk that unpacks to
// another set is damaged, and UnpackBundle refuses it.)
std::string BundleHashNote(const std::string& label, const std::vector<DataSetFile>& files,
                           const BundleInfo& info);

// Makes the bundle OUT from the data set in DIR, with INFO's name, author and
// description. False (after a message naming the file) when DIR holds no set
// a bundle can carry: tables other than the built-in ones, a map that is not
// usable, a title that is not 320 x 200. Natively only (bundle_native.cpp).
bool MakeBundle(const std::string& dir, const std::string& out, BundleInfo info);

// Writes FILES into the directory DIR, each through a temporary name.
bool WriteWorldFiles(const std::string& dir, const std::vector<DataSetFile>& files);
// Unpacks the bundle BYTES (named LABEL) into a private temporary directory,
// removed when the program ends, and makes it the data directory: raywalk
// --world, raywalk-replay --world and the page's worlds. 0, or 1 after a
// message beginning with the program's name.
int UseWorld(const std::string& label, const std::string& bytes);
// UseWorld on the file PATH.
int UseWorldFile(const std::string& path);

// A link's world: TEXT, base64url without padding (RFC 4648 section 5), as
// BYTES. False with *badAt the first character that cannot be one.
bool DecodeBase64Url(const std::string& text, std::string* bytes, size_t* badAt);

// ---------------------------------------------------------------- each side's part

// One member of a zip, as its central directory states it.
struct ZipMember {
    std::string name;  // its bytes, as libzip gives them (a NUL read as a blank)
    uint64_t size = 0; // unpacked
    bool encrypted = false;
};
// The members of ZIP; false when it is no zip that can be read.
bool ListZipMembers(const std::string& zip, std::vector<ZipMember>* members);
// Member INDEX of ZIP, unpacked, when it unpacks to SIZE bytes and its
// checksum holds; false otherwise.
bool ReadZipMember(const std::string& zip, size_t index, uint64_t size, std::string* bytes);
// The built-in data set's files in the hash's order: natively made by the
// world-making code, in the page the set the page carries.
bool BuiltInDataSetFiles(std::vector<DataSetFile>* files, std::string* error);

// ---------------------------------------------------------------- shared with the maker

// A world's content before it is a data set: the map's cells, the palette
// (768 bytes of 6-bit values; empty: the built-in one) and the pictures as
// palette indices (entry 0 the title, 1..16 the textures; empty: built-in).
struct WorldContent {
    std::vector<uint8_t> cells;
    std::vector<uint8_t> palette;
    std::vector<std::vector<uint8_t>> pictures = std::vector<std::vector<uint8_t>>(17);
};
// The data set of CONTENT over the built-in set BUILTIN, in the hash's order.
std::vector<DataSetFile> WorldFiles(const WorldContent& content,
                                    const std::vector<DataSetFile>& builtIn);
// The member name of picture K (0 the title, 1..16 the textures), from the
// built-in bitmaps.def: title.png, brick.png ...
std::string BundlePictureName(const std::vector<DataSetFile>& builtIn, size_t k);
// Picture K's width and height: 320 x 200 for the title, 64 x 64 for a texture.
int BundlePictureWidth(size_t k);
int BundlePictureHeight(size_t k);
// world.json's text for INFO.
std::string BundleDescription(const BundleInfo& info);
// The members of the bundle of CONTENT, in a bundle's order: world.txt (the
// map's text MAPTEXT), world.json (INFO's name, author and description, with
// this raywalk's version and format and the SHA-256 of the set CONTENT makes
// over BUILTIN, all set in *INFO too), palette.pal when the palette is the
// world's own, and each picture of its own as an indexed PNG in the world's
// palette. Empty when the PNG encoder fails. The zip around them is each
// side's: MakeBundle's libzip, the page's workshop's fflate.
std::vector<DataSetFile> BundleMembers(const WorldContent& content, const std::string& mapText,
                                       const std::vector<DataSetFile>& builtIn, BundleInfo* info);
