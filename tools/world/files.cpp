// files.cpp: file reading and writing shared by the world-making tools (files.h).
//
// Every file is written by output_path.h's rule for the files a program names
// itself: to a temporary name in its directory, then renamed into place, so a
// symlink, FIFO or device standing at the name is replaced, never written
// through, and a failed write leaves the old file. Within a change
// (BeginFileChange), no file is renamed until every one is written.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/output_path.h"
#include "platform/platform.h"
#include "world/files.h"

namespace {

std::string toolName = "raywalk-assets";
bool changing = false; // between BeginFileChange and EndFileChange
bool changeFailed = false;

bool CannotWriteFile(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", toolName.c_str(), CannotWrite(path, why).c_str());
    return false;
}

} // namespace

void SetToolName(const std::string& name) {
    toolName = name;
    programName = toolName.c_str(); // the engine's and platform's messages too
}

const std::string& ToolName() {
    return toolName;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string why;
    if (!StageFile(path, bytes.data(), bytes.size(), &why)) {
        changeFailed = changing;
        return CannotWriteFile(path, why);
    }
    std::string name;
    if (!changing && !CommitStagedFiles(&name, &why)) {
        return CannotWriteFile(name, why);
    }
    return true;
}

void BeginFileChange() {
    changing = true;
    changeFailed = false;
}

bool EndFileChange(bool keep) {
    changing = false;
    if (!keep || changeFailed) {
        DropStagedFiles();
        return false;
    }
    std::string name;
    std::string why;
    if (!CommitStagedFiles(&name, &why)) {
        return CannotWriteFile(name, why);
    }
    return true;
}

bool ReadFileLimited(const std::string& path, size_t limit, std::string* bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot read '%s': %s\n", toolName.c_str(), path.c_str(),
                     std::strerror(errno));
        return false;
    }
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        std::fprintf(stderr, "%s: cannot read '%s': %s\n", toolName.c_str(), path.c_str(),
                     std::strerror(EISDIR));
        return false;
    }
    bytes->clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        if (bytes->size() + n > limit) {
            std::fprintf(stderr, "%s: '%s' is too long (more than %zu bytes)\n", toolName.c_str(),
                         path.c_str(), limit);
            ok = false;
            break;
        }
        bytes->append(buffer, n);
        if (n < sizeof buffer) {
            if (std::ferror(file)) {
                std::fprintf(stderr, "%s: cannot read '%s': %s\n", toolName.c_str(), path.c_str(),
                             std::strerror(errno));
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}
