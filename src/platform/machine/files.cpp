// files.cpp: the data files (platform.h): the data directory they are named
// from, and opening one for reading without blocking on what is not a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {
int dataDirectory = AT_FDCWD;
std::string dataDirectoryName; // as given; empty for the current directory

std::FILE* OpenRegularAt(int directory, const char* name, const char* mode) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = openat(directory, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file =
        flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, mode);
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

} // namespace

std::FILE* Sys_OpenFile(const char* name, const char* mode) {
    return OpenRegularAt(dataDirectory, name, mode);
}

std::FILE* Sys_OpenRegularFile(const char* path, const char* mode) {
    return OpenRegularAt(AT_FDCWD, path, mode);
}

bool Sys_SetDataDirectory(const char* dir) {
    int fd = AT_FDCWD;
    if (dir != nullptr) {
        fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
    }
    if (dataDirectory != AT_FDCWD) {
        close(dataDirectory);
    }
    dataDirectory = fd;
    dataDirectoryName = dir != nullptr ? dir : "";
    while (dataDirectoryName.size() > 1 && dataDirectoryName.back() == '/') {
        dataDirectoryName.pop_back();
    }
    return true;
}

std::string Sys_DataFilePath(const char* name) {
    if (dataDirectoryName.empty() || dataDirectoryName == ".") {
        return name;
    }
    return dataDirectoryName + (dataDirectoryName == "/" ? "" : "/") + name;
}
