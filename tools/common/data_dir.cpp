// data_dir.cpp: finding the data set (data_dir.h).
#include "common/data_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Settles which directory the data set is read from and remembers the choice in chosenDirectory,
// so that it can be reported later. A directory given by the caller is final: if it cannot be
// used, nothing else is tried. Otherwise the search takes the first place that holds the marker
// file, and both places outside the current directory are worked out from the executable's path.
constexpr const char* kMarker = "tables.dat";

bool HoldsDataSet(const fs::path& dir) {
    std::error_code error;
    // The overload with an error code does not throw on a file system error; such a directory
    // simply counts as holding no data set.
    return fs::exists(dir / kMarker, error);
}

} // namespace

namespace {

// The directory of the running executable (empty when /proc/self/exe cannot be read).
fs::path ExecutableDirectory() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error || exe.empty() ? fs::path() : exe.parent_path();
}

} // namespace

std::string InstalledDataDirectory() {
    const fs::path dir = ExecutableDirectory();
    // Two levels up from the executable: /opt/x/bin/raywalk gives /opt/x/share/raywalk.
    return dir.empty() ? std::string()
                       : (dir.parent_path() / "share" / "raywalk").lexically_normal().string();
}

std::string BesideDataDirectory() {
    const fs::path dir = ExecutableDirectory();
    return dir.empty() ? std::string() : (dir / "data").lexically_normal().string();
}

std::string InstalledDataFileOr(const char* name, const std::string& fallback) {
    const std::string dir = InstalledDataDirectory();
    std::error_code error;
    return !dir.empty() && fs::exists(fs::path(dir) / name, error) ? dir + "/" + name : fallback;
}

namespace {
std::string chosenDirectory = ".";
} // namespace

std::string DataDirectoryInUse() {
    std::error_code error;
    // A relative choice is resolved against the current directory at the time of this call, not at
    // the time of the choice.
    const fs::path absolute = fs::absolute(chosenDirectory, error);
    return error ? chosenDirectory : absolute.lexically_normal().string();
}

int UseDataDirectory(const std::string& given, int givenFailStatus) {
    chosenDirectory = ".";
    if (!given.empty()) {
        chosenDirectory = given;
        if (!Sys_SetDataDirectory(given.c_str())) {
            // Back to the start value, so that DataDirectoryInUse does not report a directory that
            // was refused.
            chosenDirectory = ".";
            std::fprintf(stderr, "%s: cannot use the data directory '%s': %s\n", programName,
                         PrintableText(given.c_str()).c_str(), std::strerror(errno));
            return givenFailStatus;
        }
        return 0;
    }
    if (HoldsDataSet(".")) {
        Sys_SetDataDirectory(nullptr);
        return 0;
    }
    // A build's own data set, build/data beside build/raywalk; then the installed one.
    const std::string candidates[] = {BesideDataDirectory(), InstalledDataDirectory()};
    for (const std::string& dir : candidates) {
        // A candidate that holds the marker but cannot be set is passed over, and the next one is
        // tried.
        if (!dir.empty() && HoldsDataSet(dir) && Sys_SetDataDirectory(dir.c_str())) {
            chosenDirectory = dir;
            return 0;
        }
    }
    std::error_code error;
    const std::string here = fs::current_path(error).string();
    std::string looked = std::string("in the current directory (") +
                         (error ? "unknown" : PrintableText(here.c_str())) + ")";
    // Both candidates come from ExecutableDirectory, so they are empty together and testing the
    // first is enough.
    if (candidates[0].empty()) {
        looked += ", and the program's own directory cannot be found";
    } else {
        looked += ", in " + PrintableText(candidates[0].c_str()) +
                  " beside the program, nor in the installed data set (" +
                  PrintableText(candidates[1].c_str()) + ")";
    }
    std::fprintf(stderr,
                 "%s: no data set found: there is no %s %s\n"
                 "Make one with 'raywalk-assets DIR' and give it with '--data DIR'.\n",
                 programName, kMarker, looked.c_str());
    return 1;
}
