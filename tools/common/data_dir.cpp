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

constexpr const char* kMarker = "tables.dat";

bool HoldsDataSet(const fs::path& dir) {
    std::error_code error;
    return fs::exists(dir / kMarker, error);
}

} // namespace

std::string InstalledDataDirectory() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) {
        return {};
    }
    return (exe.parent_path().parent_path() / "share" / "raywalk").lexically_normal().string();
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
    const fs::path absolute = fs::absolute(chosenDirectory, error);
    return error ? chosenDirectory : absolute.lexically_normal().string();
}

int UseDataDirectory(const std::string& given, int givenFailStatus) {
    chosenDirectory = ".";
    if (!given.empty()) {
        chosenDirectory = given;
        if (!Sys_SetDataDirectory(given.c_str())) {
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
    const std::string installed = InstalledDataDirectory();
    if (!installed.empty() && HoldsDataSet(installed) && Sys_SetDataDirectory(installed.c_str())) {
        chosenDirectory = installed;
        return 0;
    }
    std::error_code error;
    const std::string here = fs::current_path(error).string();
    std::fprintf(stderr,
                 "%s: no data set found: there is no %s in the current directory (%s)%s%s%s\n"
                 "Make one with 'raywalk-assets DIR' and give it with '--data DIR'.\n",
                 programName, kMarker, error ? "unknown" : PrintableText(here.c_str()).c_str(),
                 installed.empty() ? " and the installed data set cannot be found"
                                   : " nor in the installed data set (",
                 installed.empty() ? "" : PrintableText(installed.c_str()).c_str(),
                 installed.empty() ? "" : ")");
    return 1;
}
