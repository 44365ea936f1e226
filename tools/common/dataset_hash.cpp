// dataset_hash.cpp: a data set's SHA-256.
#include "common/dataset_hash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/words.h"

#include "common/output_path.h"
#include "platform/platform.h"

namespace {

// The first and the second name of bitmaps.def, then 16 textures.
constexpr size_t kDefNames = 18;
// No file of a data set the program can use comes near this.
constexpr size_t kFileLimit = size_t{64} << 20;

// Reads 64 KiB at a time until a short read. On failure `*bytes` may already hold part of the
// file, so callers use it only after true.
bool ReadWhole(const std::string& path, std::string* bytes, std::string* error) {
    std::FILE* file = Sys_OpenRegularFile(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read '" + PrintableText(path) + "': " +
                 (errno == EINVAL ? std::string("not a regular file") : std::strerror(errno));
        return false;
    }
    bytes->clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        // Tested before the append, so the string never grows past the limit; a file of exactly 64
        // MiB still passes.
        if (bytes->size() + n > kFileLimit) {
            *error =
                "cannot read '" + path + "': longer than " + std::to_string(kFileLimit) + " bytes";
            ok = false;
            break;
        }
        bytes->append(buffer, n);
        // A short read means either the end or an error, and only ferror tells them apart. A file
        // of exactly 65536 bytes needs a second read, which returns 0.
        if (n < sizeof buffer) {
            if (std::ferror(file)) {
                *error = "cannot read '" + path + "': " + std::strerror(errno);
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}

void AddText(Sha256Context* context, const std::string& text) {
    Sha256Add(context, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace

std::vector<std::string> DataSetFileNames(const std::string& def) {
    const std::vector<std::string> words = TextWords(def, kDefNames);
    std::string name; // kept when the file runs out of names, as the loader keeps it
    std::vector<std::string> names = {"tables.dat", "bitmaps.def"};
    // With the words a, b and c the result is tables.dat, bitmaps.def, a.pal, world.map, b.pcx and
    // then c.pcx 16 times: 21 names, however few words there are.
    for (size_t i = 0; i < kDefNames; ++i) {
        if (i < words.size()) {
            name = words[i];
        }
        names.push_back(name + (i == 0 ? ".pal" : ".pcx"));
        if (i == 0) {
            names.push_back("world.map");
        }
    }
    return names;
}

Sha256Digest DataSetSha256(const std::vector<DataSetFile>& files) {
    Sha256Context context;
    Sha256Begin(&context);
    for (const DataSetFile& file : files) {
        AddText(&context, file.name);
        // The NULs and the length fix where each name and each file ends, so bytes moved from one
        // file to the next change the hash. The first NUL is built with a count because the
        // literal "\0" would convert to an empty string.
        AddText(&context, std::string(1, '\0') + std::to_string(file.bytes.size()) + '\0');
        AddText(&context, file.bytes);
    }
    return Sha256End(&context);
}

bool ReadDataSetFiles(const std::string& dir, std::vector<DataSetFile>* files, std::string* error) {
    files->clear();
    std::string def;
    // bitmaps.def comes first because its text decides which other files to read. The same text is
    // stored below, so the names and the hashed bytes come from one read.
    if (!ReadWhole(dir + "/bitmaps.def", &def, error)) {
        return false;
    }
    for (const std::string& name : DataSetFileNames(def)) {
        DataSetFile file{name, {}};
        if (name == "bitmaps.def") {
            file.bytes = def;
        } else if (!ReadWhole(dir + "/" + name, &file.bytes, error)) {
            return false;
        }
        files->push_back(std::move(file));
    }
    return true;
}

bool DataSetSha256(const std::string& dir, Sha256Digest* digest, std::string* error) {
    std::vector<DataSetFile> files;
    if (!ReadDataSetFiles(dir, &files, error)) {
        return false;
    }
    *digest = DataSetSha256(files);
    return true;
}

void NoteDataSetInputs(const std::string& dir) {
    std::vector<DataSetFile> files;
    std::string error;
    // All or nothing: when one file cannot be read, none is noted, and the error text is dropped.
    if (ReadDataSetFiles(dir, &files, &error)) {
        for (const DataSetFile& file : files) {
            NoteInput(dir + "/" + file.name, "a file of the data set");
        }
    }
}
