// files.cpp: file reading and writing shared by the world-making tools (files.h).
//
// Every file is written to a fresh temporary name in its directory and then
// renamed into place: a symlink, FIFO or device standing at the name is
// replaced, never written through, and a failed write leaves the old file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "world/files.h"

namespace {

std::string toolName = "raywalk-assets";

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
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
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string temp = dir + (slash == std::string::npos ? "/" : "") + ".raywalk-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        std::fprintf(stderr, "%s: cannot write '%s': %s\n", toolName.c_str(), path.c_str(),
                     std::strerror(errno));
        return false;
    }
    temp = name.data();
    // mkstemp makes the file private; give it the mode a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes);
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        std::fprintf(stderr, "%s: cannot write '%s': %s\n", toolName.c_str(), path.c_str(),
                     std::strerror(error));
    }
    return ok;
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
