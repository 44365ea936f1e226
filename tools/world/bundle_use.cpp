// bundle_use.cpp: a bundle unpacked for the program to walk (bundle.h), and a
// bundle's data set written into a directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/data_dir.h"
#include "common/output_path.h"
#include "platform/platform.h"
#include "world/bundle.h"
#include "world/files.h"

namespace {

// The private directory of the world being walked and the files in it,
// removed at exit.
std::string worldDirectory;
std::vector<std::string> worldPaths;

// The files go first, since rmdir removes only an empty directory. Each path is forgotten only
// after its removal, so a signal in between still finds it listed. Clearing both variables makes
// another call harmless, as when exit follows a failed UseWorld.
void RemoveWorldDirectory() {
    for (const std::string& path : worldPaths) {
        unlink(path.c_str());
        ForgetAtSignal(path);
    }
    if (!worldDirectory.empty()) {
        rmdir(worldDirectory.c_str());
        ForgetAtSignal(worldDirectory);
    }
    worldPaths.clear();
    worldDirectory.clear();
}

bool WritePrivate(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // Listed as soon as the file exists, before any byte is written, so that a half-written file
    // is removed too.
    worldPaths.push_back(path);
    RemoveAtSignal(path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after a short write. Its own result counts because
    // buffered bytes may fail only when they are flushed.
    return std::fclose(file) == 0 && written;
}

} // namespace

// Stops at the first failure, whose message WriteFileBytes has printed. Files written before it
// stay in place unless the caller wraps the call in BeginFileChange and EndFileChange.
bool WriteWorldFiles(const std::string& dir, const std::vector<DataSetFile>& files) {
    for (const DataSetFile& file : files) {
        if (!WriteFileBytes(dir + "/" + file.name,
                            std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()))) {
            return false;
        }
    }
    return true;
}

// Returns 0 with the world in use, or 1 after a message. The bundle is unpacked in memory before
// anything on disk changes, so a bad one leaves the world in use as it was.
int UseWorld(const std::string& label, const std::string& bytes) {
    std::vector<DataSetFile> files;
    BundleInfo info;
    std::string error;
    if (!UnpackBundle(label, bytes, &files, &info, &error)) {
        std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
        return 1;
    }
    // A note is printed and the world is used all the same.
    if (const std::string note = BundleHashNote(label, files, info); !note.empty()) {
        std::fprintf(stderr, "%s: %s\n", programName, note.c_str());
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/raywalk-world-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy ending in a null.
    // PATTERN stays as it was for the message.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a directory to unpack %s into (%s): %s\n",
                     programName, PrintableText(label.c_str()).c_str(),
                     PrintableText(pattern.c_str()).c_str(), std::strerror(errno));
        return 1;
    }
    // The former world is removed only once the new directory exists, and before worldDirectory is
    // set, because the removal works on whatever that variable names.
    RemoveWorldDirectory();
    worldDirectory = name.data();
    RemoveAtSignal(worldDirectory); // with its files, at a signal (output_path.h)
    static bool registered = false;
    // One registration serves every later world, as the handler reads the variables when it runs.
    if (!registered) {
        registered = true;
        std::atexit(RemoveWorldDirectory);
    }
    for (const DataSetFile& file : files) {
        const std::string path = worldDirectory + "/" + file.name;
        if (!WritePrivate(path, file.bytes)) {
            std::fprintf(stderr, "%s: cannot unpack %s into '%s': %s\n", programName,
                         PrintableText(label.c_str()).c_str(), PrintableText(path.c_str()).c_str(),
                         std::strerror(errno));
            RemoveWorldDirectory();
            return 1;
        }
    }
    // The data directory in use from here on, for the loaders and for what
    // names the data set (a recording's SHA-256).
    if (UseDataDirectory(worldDirectory, 1) != 0) {
        // The new directory goes again, and the former world is already gone by now.
        RemoveWorldDirectory();
        return 1;
    }
    return 0;
}

int UseWorldFile(const std::string& path) {
    // Opened without waiting, so that a FIFO in its place cannot hold the program.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    struct stat status;
    // The check is made on the open descriptor, so it concerns the very file that is read below.
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        // EINVAL stands in for "not a file", since a successful open of a directory or device
        // leaves no errno to report.
        const int why = fd < 0 ? errno : EINVAL;
        if (fd >= 0) {
            close(fd);
        }
        std::fprintf(stderr, "%s: cannot read the world '%s': %s\n", programName,
                     PrintableText(path.c_str()).c_str(),
                     why == EINVAL ? "not a file" : std::strerror(why));
        return 1;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure: the same read is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Kept before close, which may change errno.
            const int why = errno;
            close(fd);
            std::fprintf(stderr, "%s: cannot read the world '%s': %s\n", programName,
                         PrintableText(path.c_str()).c_str(), std::strerror(why));
            return 1;
        }
        // The limit is tested before appending, so a file that is too long is passed on with up to
        // 65536 bytes more than kBundleFileLimit, not refused here, and the rest of it is never
        // read.
        if (n == 0 || bytes.size() > kBundleFileLimit) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return UseWorld(path, bytes);
}
