// bundle_native.cpp: the native side of bundles (bundle.h): zips through
// libzip, the built-in set from the world-making code, and the maker.
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "art/art.h"
#include "common/dataset_hash.h"
#include "common/output_path.h"
#include "platform/platform.h"
#include "world/bundle.h"
#include "world/dataset.h"
#include "world/files.h"
#include "world/worldmap.h"

namespace {

// Readers have nothing to save, so the archive is dropped with zip_discard, which writes nothing
// and, unlike zip_close, cannot fail and leave it open.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

// Opens the bytes of ZIP for reading, or gives null with the reason dropped. The source borrows
// the bytes (its third argument is 0), so ZIP must outlive the returned archive and stay
// unchanged.
ZipArchive OpenZip(const std::string& zip) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    zip_t* archive = nullptr;
    if (source != nullptr) {
        archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        // A successful open hands the source to the archive; after a failed one it is still ours
        // to free.
        if (archive == nullptr) {
            zip_source_free(source);
        }
    }
    zip_error_fini(&error);
    return ZipArchive(archive);
}

// Members are stored at a fixed time, 1980-01-01 00:00, the first a zip can hold.
constexpr zip_uint16_t kDosTime = 0;
// DOS packs a date as years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in the
// low five bits, so this is 0 + 32 + 1 = 33. A fixed date keeps the time of making out of the zip.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

// A PNG is compressed already: it is stored as it is.
bool Stored(const std::string& name) {
    // The match is exact as to case: a name ending in ".PNG" would be deflated.
    return name.ends_with(".png");
}

// Returns false in every case, so that a caller can report and leave in one statement. MakeBundle
// also uses it just to print, ignoring the result.
bool Fail(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", ToolName().c_str(), text.c_str());
    return false;
}

// The zip of MEMBERS in memory, then to OUT by the output rule (output_path.h).
bool WriteZip(const std::string& out, const std::vector<DataSetFile>& members) {
    zip_error_t error;
    zip_error_init(&error);
    // Starts as an empty source in memory, into which libzip writes the finished zip.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive =
        buffer == nullptr ? nullptr : zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        // The text belongs to the error, so it is copied before zip_error_fini releases it. BUFFER
        // may be null here, which zip_source_free accepts.
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(buffer);
        return Fail(CannotWrite(out, why));
    }
    zip_error_fini(&error);
    // The archive owns one reference and gives it up when closed or discarded. This second one
    // keeps the buffer alive past that, so every way out from here on must free it once.
    zip_source_keep(buffer); // the zip's bytes, once it is closed
    for (const DataSetFile& member : members) {
        // No copy is made of a member's bytes, and libzip reads them only in zip_close, so MEMBERS
        // must not change before then.
        zip_source_t* source =
            zip_source_buffer(archive, member.bytes.data(), member.bytes.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, member.name.c_str(), source, 0);
        // Only a successful zip_file_add takes over the source.
        if (index < 0) {
            zip_source_free(source);
        }
        // A failed add stops the chain before the index is cast to unsigned. Deflate runs at level
        // 9, while 0 is the default level for a stored member. The high 16 bits of the attributes
        // hold the Unix mode: 0100644 is a regular file with rw-r--r--.
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                     Stored(member.name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     Stored(member.name) ? 0 : 9) != 0 ||
            zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), kDosTime, kDosDate,
                                 0) != 0 ||
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, 0100644u << 16) != 0) {
            const std::string why = zip_strerror(archive);
            zip_discard(archive);
            zip_source_free(buffer);
            return Fail(CannotWrite(out, why));
        }
    }
    // The members are compressed and written here, so most failures of the work itself show up
    // now. A failed close leaves the archive open, and it still has to be discarded.
    if (zip_close(archive) != 0) {
        const std::string why = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(buffer);
        return Fail(CannotWrite(out, why));
    }
    std::string bytes;
    zip_stat_t stat;
    bool made = zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
                zip_source_open(buffer) == 0;
    if (made) {
        bytes.resize(static_cast<size_t>(stat.size));
        // A short read counts as a failure: the zip is used whole or not at all.
        made =
            zip_source_read(buffer, bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (!made) {
        return Fail(CannotWrite(out, "the zip could not be made"));
    }
    Output output;
    std::string why;
    // OUT is first touched here, with the whole zip in memory, so a failure in the zip steps above
    // leaves whatever stands at that name alone.
    if (!OpenOutput(out, OutputUse::kReplace, &output, &why)) {
        return Fail(CannotWrite(out, why));
    }
    if (!WriteOutput(output, bytes.data(), bytes.size()) || !CloseOutput(&output)) {
        // Saved first, since the clean-up may itself change errno.
        const int failure = errno;
        AbandonOutput(&output);
        return Fail(CannotWrite(out, std::strerror(failure)));
    }
    return true;
}

} // namespace

// The position of a member in the list is the index ReadZipMember takes. MEMBERS is untouched if
// the zip cannot be opened, but may be part filled when a later entry fails.
bool ListZipMembers(const std::string& zip, std::vector<ZipMember>* members) {
    const ZipArchive archive = OpenZip(zip);
    if (archive == nullptr) {
        return false;
    }
    members->clear();
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // ZIP_FL_ENC_RAW gives the name's bytes as stored, without conversion to UTF-8. An entry
        // whose name or size libzip cannot tell fails the whole listing.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) !=
                0 ||
            (stat.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE)) != (ZIP_STAT_NAME | ZIP_STAT_SIZE)) {
            return false;
        }
        const bool encrypted =
            (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE;
        members->push_back(ZipMember{stat.name, stat.size, encrypted});
    }
    return true;
}

// Opens the zip afresh for each member. SIZE is both a cap while reading and the exact length
// wanted at the end, so a member that unpacks longer or shorter than listed is refused.
bool ReadZipMember(const std::string& zip, size_t index, uint64_t size, std::string* bytes) {
    const ZipArchive archive = OpenZip(zip);
    zip_file_t* file = archive == nullptr ? nullptr : zip_fopen_index(archive.get(), index, 0);
    if (file == nullptr) {
        return false;
    }
    bytes->clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        // The test for n < 0 must come first: with 10 bytes held, -1 made unsigned would wrap the
        // sum to 9 and could pass. The cap is checked before appending, so BYTES never grows past
        // SIZE. For a SIZE of 100000, reads of 65536 and 34464 pass and one byte more fails.
        if (n < 0 || bytes->size() + static_cast<uint64_t>(n) > size) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        bytes->append(buffer, static_cast<size_t>(n));
    }
    zip_fclose(file);
    return ok && bytes->size() == size;
}

// Makes the set on the first call and hands out copies of it afterwards. It cannot report a
// failure, so the error argument has no name.
bool BuiltInDataSetFiles(std::vector<DataSetFile>* files, std::string*) {
    static std::vector<DataSetFile> made;
    if (made.empty()) {
        std::vector<DataSetFile> byName;
        const std::vector<uint8_t> tables = MakeTablesFile();
        byName.push_back(DataSetFile{"tables.dat", std::string(tables.begin(), tables.end())});
        for (const auto& [name, bytes] : PictureFiles()) {
            byName.push_back(DataSetFile{name, std::string(bytes.begin(), bytes.end())});
        }
        // bitmaps.def has to be found first, because its text decides the names and the order of
        // the finished list.
        std::string def;
        for (const DataSetFile& file : byName) {
            if (file.name == "bitmaps.def") {
                def = file.bytes;
            }
        }
        // world.map is always the world's own.
        for (const std::string& name : DataSetFileNames(def)) {
            // A name with no made file keeps empty bytes, which is how world.map comes to stand in
            // the list without contents.
            DataSetFile file{name, {}};
            for (const DataSetFile& had : byName) {
                if (had.name == name) {
                    file.bytes = had.bytes;
                }
            }
            made.push_back(std::move(file));
        }
    }
    *files = made;
    return true;
}

// Every check comes before WriteZip, so a refused directory leaves OUT as it was. INFO is a copy,
// which BundleMembers may change without the caller seeing it.
bool MakeBundle(const std::string& dir, const std::string& out, BundleInfo info) {
    std::vector<DataSetFile> files;
    std::vector<DataSetFile> builtIn;
    std::string error;
    if (!ReadDataSetFiles(dir, &files, &error) || !BuiltInDataSetFiles(&builtIn, &error)) {
        return Fail(error);
    }
    NoteDataSetInputs(dir);
    // Relies on tables.dat being the first file of both lists.
    if (files[0].bytes != builtIn[0].bytes) {
        return Fail("'" + dir +
                    "/tables.dat' is not the built-in tables.dat, and a world "
                    "carries no tables of its own: nothing written");
    }
    DataSet set;
    // ReadDataSet has already printed its reason, so no second message is added.
    if (!ReadDataSet(dir, &set)) {
        return false;
    }
    // ReadDataSet holds the textures to their size but lets a title of any loadable size through,
    // so the title is measured here.
    if (set.pictures[0].width != kTitleWidth || set.pictures[0].height != kTitleHeight) {
        return Fail("'" + dir + "/" + set.pictures[0].name + ".pcx' is " +
                    std::to_string(set.pictures[0].width) + " x " +
                    std::to_string(set.pictures[0].height) +
                    " pixels, and a world's title is 320 x 200: nothing written");
    }
    MapFile map;
    if (!ReadMapFile(dir + "/world.map", &map)) {
        return false;
    }
    // Prints every error of the map before refusing it, so that a maker sees them all in one run.
    for (const MapNote& note : map.errors) {
        Fail(FormatMapNote(map, note));
    }
    if (!map.errors.empty()) {
        return Fail("'" + dir + "/world.map' is not usable: nothing written");
    }

    // Apart from the cells, only what differs from the built-in set is filled in: an unchanged
    // palette or picture is left out of the content.
    WorldContent content;
    content.cells = map.cells;
    if (set.palette != MakePalette()) {
        content.palette = set.palette;
    }
    for (size_t k = 0; k < set.pictures.size(); ++k) {
        // Picture 0 is the title and pictures 1 to 16 are the wall textures, the same numbers
        // MakeTexture takes.
        const std::vector<uint8_t> own = k == 0 ? MakeTitle() : MakeTexture(static_cast<int>(k));
        if (set.pictures[k].pixels != own) {
            content.pictures[k] = set.pictures[k].pixels;
        }
    }
    // Entry 0 stays empty, so that a wall's number is its index.
    std::vector<std::string> names(kWallTextures + 1);
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        names[static_cast<size_t>(wall)] = set.pictures[static_cast<size_t>(wall)].name;
    }
    std::string text;
    if (!MapText(map, names, "The world's map as a text map", "the world", &text)) {
        return Fail("'" + dir + "/world.map' holds too many values for a legend");
    }
    const std::vector<DataSetFile> members = BundleMembers(content, text, builtIn, &info);
    if (members.empty()) {
        return Fail("cannot write '" + out + "': the PNG encoder failed");
    }
    // A difference here is only a note, and the world is still written.
    if (info.sha256 != Sha256Hex(DataSetSha256(files))) {
        std::fprintf(stderr,
                     "%s: note: '%s' is not as raywalk-assets makes a data set (its file names, "
                     "the PCX files' own colour tables or world.map's layout differ); the "
                     "world holds what the program shows, which unpacks to a set with SHA-256 "
                     "%s\n",
                     ToolName().c_str(), dir.c_str(), info.sha256.c_str());
    }
    return WriteZip(out, members);
}
