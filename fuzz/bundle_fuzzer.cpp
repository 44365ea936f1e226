// bundle_fuzzer.cpp: the reader of worlds of one file (raywalk-assets --from,
// raywalk --world, raywalk-replay --world) on any file.
//
// A file is either refused with a message that names it, or unpacked into a
// whole data set: the 21 files the data set's SHA-256 counts, with a world.map
// of 64 rows of 64 two-digit numbers that the program reads back as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "world/bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string zip(reinterpret_cast<const char*>(data), size);
    std::vector<DataSetFile> files;
    BundleInfo info;
    std::string error;
    if (!UnpackBundle("fuzz.raywalk", zip, &files, &info, &error)) {
        FUZZ_CHECK(error.rfind("'fuzz.raywalk'", 0) == 0);
        return 0;
    }
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(files.size() == 21);
    FUZZ_CHECK(files[3].name == "world.map" && files[3].bytes.size() == 64 * 64 * 3);
    FUZZ_CHECK(files[2].bytes.size() >= 768);
    FUZZ_CHECK(info.format >= 1 && info.format <= kBundleFormat);
    return 0;
}
