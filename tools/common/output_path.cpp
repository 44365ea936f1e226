// output_path.cpp: opening, writing and abandoning the outputs named on a command line.
#include "common/output_path.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

// Standard output as the program had it, while an output holds the real one.
int programStdout = -1;

bool Fail(int error, const std::string& text, std::string* why) {
    *why = text;
    errno = error;
    return false;
}

bool Fail(int error, std::string* why) {
    return Fail(error, std::strerror(error), why);
}

// What stands at NAME when opening it failed with ENXIO: a FIFO without a
// reader, a socket, or a device that is not there.
bool FailNoDevice(const std::string& name, std::string* why) {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) {
        return Fail(ENXIO, why);
    }
    if (S_ISFIFO(status.st_mode)) {
        return Fail(ENXIO, "a FIFO that nothing reads", why);
    }
    if (S_ISSOCK(status.st_mode)) {
        return Fail(ENXIO, "a socket", why);
    }
    if (S_ISBLK(status.st_mode)) {
        return Fail(EINVAL, "a block device", why);
    }
    return Fail(ENXIO, why);
}

bool TakeStandardOutput(Output* output, std::string* why) {
    if (programStdout >= 0) {
        return Fail(EBUSY, "standard output is taken by another output", why);
    }
    std::fflush(stdout);
    const int data = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (data < 0) {
        return Fail(errno, why);
    }
    programStdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (programStdout < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        const int error = errno;
        close(data);
        if (programStdout >= 0) {
            close(programStdout);
            programStdout = -1;
        }
        return Fail(error, why);
    }
    output->fd = data;
    return true;
}

} // namespace

bool OpenOutput(const std::string& name, OutputUse use, Output* output, std::string* why) {
    *output = Output{};
    output->name = name;
    if (name == "-") {
        return TakeStandardOutput(output, why);
    }
    // Without waiting: a FIFO with no reader fails at once (ENXIO) rather
    // than block, and neither a FIFO nor a device is emptied by the open.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool made = false;
    int fd = -1;
    if (use == OutputUse::kKeepExisting) {
        // A new file is claimed whole; what stands at the name is looked at.
        fd = open(name.c_str(), flags | O_EXCL, 0666);
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST) {
            fd = open(name.c_str(), flags & ~O_CREAT);
            if (fd < 0 && errno == ENOENT) {
                // A dangling symlink: its target is made.
                fd = open(name.c_str(), flags, 0666);
                made = fd >= 0;
            }
        }
    } else {
        fd = open(name.c_str(), flags, 0666);
    }
    if (fd < 0) {
        return errno == ENXIO ? FailNoDevice(name, why) : Fail(errno, why);
    }
    struct stat status {};
    int error = 0;
    std::string refusal;
    if (fstat(fd, &status) != 0) {
        error = errno;
    } else if (S_ISREG(status.st_mode)) {
        if (use == OutputUse::kKeepExisting && !made) {
            error = EEXIST;
            refusal = "exists";
        } else if (use == OutputUse::kReplace && ftruncate(fd, 0) != 0) {
            error = errno;
        }
    } else if (S_ISBLK(status.st_mode)) {
        error = EINVAL;
        refusal = "a block device";
    } else if (!S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) {
        error = EINVAL;
        refusal = "neither a file, a FIFO nor a character device";
    }
    const int openFlags = error == 0 ? fcntl(fd, F_GETFL) : -1;
    if (error == 0 && (openFlags < 0 || fcntl(fd, F_SETFL, openFlags & ~O_NONBLOCK) != 0)) {
        error = errno;
    }
    if (error != 0) {
        close(fd);
        return refusal.empty() ? Fail(error, why) : Fail(error, refusal, why);
    }
    output->fd = fd;
    output->regular = S_ISREG(status.st_mode);
    output->device = static_cast<uint64_t>(status.st_dev);
    output->inode = static_cast<uint64_t>(status.st_ino);
    return true;
}

bool WriteOutput(const Output& output, const void* bytes, size_t count, size_t* written) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    size_t done = 0;
    bool ok = true;
    while (done < count) {
        const ssize_t n = write(output.fd, at + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (written != nullptr) {
        *written = done;
    }
    return ok;
}

bool CloseOutput(Output* output) {
    if (output->fd < 0) {
        return true;
    }
    const int result = close(output->fd);
    output->fd = -1;
    return result == 0;
}

void AbandonOutput(Output* output) {
    const int error = errno;
    CloseOutput(output);
    struct stat status {};
    // The file this output wrote, where the name (through its links) still leads to it.
    if (output->regular && stat(output->name.c_str(), &status) == 0 &&
        static_cast<uint64_t>(status.st_dev) == output->device &&
        static_cast<uint64_t>(status.st_ino) == output->inode) {
        char resolved[PATH_MAX];
        if (realpath(output->name.c_str(), resolved) != nullptr) {
            unlink(resolved);
        }
    }
    output->regular = false;
    errno = error;
}

std::string CannotWrite(const std::string& name, const std::string& why) {
    return "cannot write '" + PrintableText(name.c_str()) + "': " + why;
}

void ResetOutputs() {
    if (programStdout >= 0) {
        std::fflush(stdout);
        dup2(programStdout, STDOUT_FILENO);
        close(programStdout);
        programStdout = -1;
    }
}
