// output_path.cpp: opening, writing, placing and abandoning what the programs
// write; the inputs no output may write over; the temporaries removed at a
// signal.
#include "common/output_path.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

// Standard output as the program had it, while an output holds the real one.
int programStdout = -1;

// Device and inode together name the file itself, so an output reached by another path, a symlink
// or a hard link still matches.
struct Input {
    uint64_t device;
    uint64_t inode;
    std::string what; // "the key script 'NAME'"
};
std::vector<Input> inputs;

// Hands back false, so that a caller can refuse in one return statement with both the text and
// errno set.
bool Fail(int error, const std::string& text, std::string* why) {
    *why = text;
    // Set last, because copying the text may allocate and change errno.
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
    // The open's ENXIO stays the reason even when the name can no longer be looked at.
    if (stat(name.c_str(), &status) != 0) {
        return Fail(ENXIO, why);
    }
    if (S_ISFIFO(status.st_mode)) {
        return Fail(ENXIO, "a FIFO that nothing reads", why);
    }
    if (S_ISSOCK(status.st_mode)) {
        return Fail(ENXIO, "a socket", why);
    }
    return Fail(ENXIO, why);
}

// Makes two duplicates of descriptor 1: one becomes the output's own and is closed with it, the
// other stays in programStdout until ResetOutputs puts it back. Descriptor 1 itself then leads to
// standard error. Since CloseOutput leaves programStdout set, a second "-" is refused even after
// the first is closed.
bool TakeStandardOutput(Output* output, std::string* why) {
    if (programStdout >= 0) {
        return Fail(EBUSY, "standard output is taken by another output", why);
    }
    // Text printed so far must leave before the swap, or it would come out on standard error.
    std::fflush(stdout);
    // The 3 keeps the duplicate off descriptors 0 to 2, even when one of those is closed.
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

// ---------------------------------------------------------------- temporaries at a signal

constexpr int kMostTemporaries = 128;
// Fixed storage, so that the signal handler finds the paths without allocating or taking a lock.
char temporaryPaths[kMostTemporaries][PATH_MAX];
volatile sig_atomic_t temporaryUsed[kMostTemporaries];

// Restores the default action and raises the signal again. The signal is blocked while its handler
// runs, so it takes effect on return, and the parent sees a program ended by that signal.
extern "C" void RemoveTemporariesAndStop(int signal) {
    // The files first, then the directories they were in.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kMostTemporaries; ++i) {
            if (temporaryUsed[i] != 0) {
                // A slot does not say whether it holds a file or a directory: unlink fails on a
                // directory, which the second pass removes, and rmdir fails harmlessly on a file
                // already gone.
                pass == 0 ? unlink(temporaryPaths[i]) : rmdir(temporaryPaths[i]);
            }
        }
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// ---------------------------------------------------------------- temporary files

// A new file beside PATH, mode MODE, its name in *temporary; -1 (errno set) when it cannot be made.
int MakeTemporary(const std::string& path, unsigned mode, std::string* temporary) {
    const size_t slash = path.rfind('/');
    // The temporary goes in the target's own directory, because rename cannot cross file systems:
    // "out/map" gives "out/.raywalk-XXXXXX", and plain "map" gives ".raywalk-XXXXXX" in the
    // current directory.
    std::string pattern = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                          ".raywalk-XXXXXX";
    // The X's are replaced in place, so pattern holds the real name from here on.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // mkostemp makes the file with mode 0600. fchmod sets MODE exactly, without applying the
    // umask, which is why NewFileMode takes the umask out itself.
    if (fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        const int error = errno;
        close(fd);
        unlink(pattern.c_str());
        errno = error;
        return -1;
    }
    *temporary = pattern;
    RemoveAtSignal(pattern);
    return fd;
}

// The umask can be read through this call only by setting it, so it is set to 0 and put back at
// once. A umask of 022 gives 0666 less 022, that is 0644.
unsigned NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

// A write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at byte 4 and
// asks for 6. A count of 0 succeeds without writing, and *written is set on failure too.
bool WriteAll(int fd, const void* bytes, size_t count, size_t* written) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    size_t done = 0;
    bool ok = true;
    while (done < count) {
        const ssize_t n = write(fd, at + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO gives the caller a reason to report.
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

// The temporary file made whole on disk and renamed to TARGET; false (errno
// set, the temporary removed) when that fails.
bool PutInPlace(int fd, const std::string& temporary, const std::string& target) {
    // An fd of -1 means that StageFile has already synced and closed the file. Otherwise the data
    // is synced before the rename, so that the target's name does not lead to unwritten data after
    // a crash.
    const bool synced = fd < 0 || fsync(fd) == 0;
    int error = synced ? 0 : errno;
    // Closed even when the sync failed, but the first error is the one kept.
    if (fd >= 0 && close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
    }
    // Renamed or unlinked, the temporary name is done with on both paths, so its slot is freed.
    ForgetAtSignal(temporary);
    errno = error;
    return error == 0;
}

// A regular file (or none) at TARGET, written all or nothing.
bool OpenReplacement(const std::string& target, const struct stat* old, Output* output,
                     std::string* why) {
    if (old != nullptr) {
        for (const Input& input : inputs) {
            if (input.device == static_cast<uint64_t>(old->st_dev) &&
                input.inode == static_cast<uint64_t>(old->st_ino)) {
                return Fail(EINVAL, "it is " + input.what + ", an input of this run", why);
            }
        }
        // A rename asks for write permission on the directory, not on the file, so without this
        // test a read-only file would be replaced.
        if (access(target.c_str(), W_OK) != 0) {
            return Fail(errno, why);
        }
    }
    const unsigned mode =
        old != nullptr ? static_cast<unsigned>(old->st_mode & 07777) : NewFileMode();
    const int fd = MakeTemporary(target, mode, &output->temporary);
    if (fd < 0) {
        return Fail(errno, why);
    }
    output->fd = fd;
    output->target = target;
    output->mode = mode;
    return true;
}

// A FIFO or a character device at NAME, written through; what else stands
// there refused.
bool OpenThrough(const std::string& name, OutputUse use, Output* output, std::string* why) {
    // Without waiting: a FIFO with no reader fails at once (ENXIO) rather
    // than block, and neither a FIFO nor a device is emptied by the open.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Whether this call created the file. fstat cannot tell that later, and a regular file that
    // was already there must be refused under kKeepExisting.
    bool made = false;
    int fd = -1;
    if (use == OutputUse::kKeepExisting) {
        // A new file is claimed whole; what stands at the name is looked at.
        fd = open(name.c_str(), flags | O_EXCL, 0666);
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST) {
            fd = open(name.c_str(), flags & ~O_CREAT);
            // O_EXCL reports EEXIST for a symlink even when it dangles. The second open follows
            // the link, and ENOENT then shows that its target is missing.
            if (fd < 0 && errno == ENOENT) {
                // A dangling symlink: its target is made.
                fd = open(name.c_str(), flags, 0666);
                made = fd >= 0;
            }
        }
    } else {
        fd = open(name.c_str(), flags & ~O_CREAT);
    }
    if (fd < 0) {
        return errno == ENXIO ? FailNoDevice(name, why) : Fail(errno, why);
    }
    struct stat status {};
    int error = 0;
    std::string refusal;
    // The type is taken from the open descriptor, not from the name, so it describes the very
    // thing that will be written.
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
    // O_NONBLOCK was wanted for the open alone. Left on, a write to a full FIFO would fail with
    // EAGAIN instead of waiting for the reader.
    const int openFlags = error == 0 ? fcntl(fd, F_GETFL) : -1;
    if (error == 0 && (openFlags < 0 || fcntl(fd, F_SETFL, openFlags & ~O_NONBLOCK) != 0)) {
        error = errno;
    }
    if (error != 0) {
        close(fd);
        return refusal.empty() ? Fail(error, why) : Fail(error, refusal, why);
    }
    output->fd = fd;
    // AbandonOutput reads these three to remove the file, and only while the name still leads to
    // the same one.
    output->regular = S_ISREG(status.st_mode);
    output->device = static_cast<uint64_t>(status.st_dev);
    output->inode = static_cast<uint64_t>(status.st_ino);
    return true;
}

// A file staged for a change of several files.
struct Staged {
    // The file here is already whole, synced and closed; only the rename to path is left.
    std::string temporary;
    std::string path;
};
std::vector<Staged> staged;

} // namespace

// Follows links at the last component only, and stops when readlink fails, at a plain file or a
// missing name alike. That is how a dangling link yields the target to create. The limit of 40
// ends a loop of links.
std::string FollowLinks(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        char link[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
        if (length < 0) {
            break;
        }
        // readlink adds no terminator; the byte held back from its buffer size leaves room for
        // this one.
        link[length] = '\0';
        if (link[0] == '/') {
            target = link;
        } else {
            const size_t slash = target.rfind('/');
            // A relative link counts from the directory that holds it: "out/map" leading to
            // "../data/m1" becomes "out/../data/m1".
            target = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + link;
        }
    }
    return target;
}

bool OpenOutput(const std::string& name, OutputUse use, Output* output, std::string* why) {
    *output = Output{};
    output->name = name;
    if (name == "-") {
        return TakeStandardOutput(output, why);
    }
    // A recording is written in place as it grows, so it takes no temporary file and no rename.
    if (use == OutputUse::kKeepExisting) {
        return OpenThrough(name, use, output, why);
    }
    struct stat status {};
    const bool exists = stat(name.c_str(), &status) == 0;
    // ENOENT covers a new name and a dangling link, both of which may be created; other errors are
    // reported.
    if (!exists && errno != ENOENT) {
        return Fail(errno, why);
    }
    if (exists && S_ISDIR(status.st_mode)) {
        return Fail(EISDIR, why);
    }
    if (exists && S_ISSOCK(status.st_mode)) {
        return Fail(ENXIO, "a socket", why);
    }
    if (exists && S_ISBLK(status.st_mode)) {
        return Fail(EINVAL, "a block device", why);
    }
    // A descriptor the system names (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
    // is written through, whatever it holds, as a FIFO or a device is.
    const std::string target = FollowLinks(name);
    if ((exists && !S_ISREG(status.st_mode)) || target.rfind("/proc/", 0) == 0) {
        return OpenThrough(name, use, output, why);
    }
    // Renaming over the followed target, not NAME, keeps the user's symlink in place.
    return OpenReplacement(target, exists ? &status : nullptr, output, why);
}

bool WriteOutput(const Output& output, const void* bytes, size_t count, size_t* written) {
    return WriteAll(output.fd, bytes, count, written);
}

// A second call finds no temporary and no descriptor and returns true. For a recording, regular
// stays set after the close, so AbandonOutput can still remove the file.
bool CloseOutput(Output* output) {
    if (!output->temporary.empty()) {
        const int fd = output->fd;
        output->fd = -1;
        const std::string temporary = output->temporary;
        // Cleared before the rename is tried: PutInPlace removes the temporary itself on failure,
        // and a later AbandonOutput must not touch that name again.
        output->temporary.clear();
        return PutInPlace(fd, temporary, output->target);
    }
    if (output->fd < 0) {
        return true;
    }
    const int result = close(output->fd);
    output->fd = -1;
    return result == 0;
}

void AbandonOutput(Output* output) {
    // Kept so that the caller can still report the write failure after the clean-up calls have
    // changed errno.
    const int error = errno;
    if (!output->temporary.empty()) {
        if (output->fd >= 0) {
            close(output->fd);
            output->fd = -1;
        }
        unlink(output->temporary.c_str());
        ForgetAtSignal(output->temporary);
        output->temporary.clear();
        errno = error;
        return;
    }
    CloseOutput(output);
    struct stat status {};
    // The file this output wrote, where the name (through its links) still leads to it.
    if (output->regular && stat(output->name.c_str(), &status) == 0 &&
        static_cast<uint64_t>(status.st_dev) == output->device &&
        static_cast<uint64_t>(status.st_ino) == output->inode) {
        char resolved[PATH_MAX];
        // The resolved path is unlinked, so that a symlink given as the name survives and the file
        // it leads to goes.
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
        // Flushed while descriptor 1 still leads to standard error, where this buffered text
        // belongs.
        std::fflush(stdout);
        dup2(programStdout, STDOUT_FILENO);
        close(programStdout);
        programStdout = -1;
    }
    inputs.clear();
}

// Must come before OpenOutput, which compares against the inputs noted so far. Standard input, a
// missing path and anything but a regular file are passed over silently.
void NoteInput(const std::string& path, const std::string& what) {
    struct stat status {};
    if (path != "-" && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        inputs.push_back({static_cast<uint64_t>(status.st_dev),
                          static_cast<uint64_t>(status.st_ino),
                          what + " '" + PrintableText(path.c_str()) + "'"});
    }
}

bool StageFile(const std::string& path, const void* bytes, size_t count, std::string* why) {
    struct stat old {};
    // lstat, since a link at PATH is itself replaced: its target's mode does not count, and the
    // new file gets the default mode.
    const unsigned mode = lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                              ? static_cast<unsigned>(old.st_mode & 07777)
                              : NewFileMode();
    std::string temporary;
    const int fd = MakeTemporary(path, mode, &temporary);
    if (fd < 0) {
        return Fail(errno, why);
    }
    const bool written = WriteAll(fd, bytes, count, nullptr);
    int error = written ? 0 : errno;
    if (written && fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        ForgetAtSignal(temporary);
        return Fail(error, why);
    }
    // The temporary also stays noted for removal at a signal until it is committed or dropped.
    staged.push_back({temporary, path});
    return true;
}

bool CommitStagedFiles(std::string* name, std::string* why) {
    for (size_t i = 0; i < staged.size(); ++i) {
        if (!PutInPlace(-1, staged[i].temporary, staged[i].path)) {
            *name = staged[i].path;
            *why = std::strerror(errno);
            // Entry i goes too, as PutInPlace has already removed its temporary. If the third of
            // five fails, i is 2: three entries are erased, DropStagedFiles removes the last two,
            // and the first two files stay new.
            staged.erase(staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(i + 1));
            DropStagedFiles();
            return false;
        }
    }
    staged.clear();
    return true;
}

void DropStagedFiles() {
    for (const Staged& file : staged) {
        unlink(file.temporary.c_str());
        ForgetAtSignal(file.temporary);
    }
    staged.clear();
}

void RemoveAtSignal(const std::string& path) {
    // The slot must also hold the terminating zero, so a path of PATH_MAX characters does not fit
    // and is not noted.
    if (path.size() >= PATH_MAX) {
        return;
    }
    for (int i = 0; i < kMostTemporaries; ++i) {
        if (temporaryUsed[i] == 0) {
            std::memcpy(temporaryPaths[i], path.c_str(), path.size() + 1);
            // Set after the copy, so that the handler does not take up a half-written path.
            temporaryUsed[i] = 1;
            return;
        }
    }
}

// Frees one slot by clearing its flag; a path that was not noted changes nothing.
void ForgetAtSignal(const std::string& path) {
    for (int i = kMostTemporaries - 1; i >= 0; --i) {
        if (temporaryUsed[i] != 0 && path == temporaryPaths[i]) {
            temporaryUsed[i] = 0;
            return;
        }
    }
}

void RemoveTemporariesOnSignal() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A signal that is ignored, as under nohup, or already handled is left as it is, so
        // calling this twice changes nothing more.
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesAndStop;
            sigemptyset(&action.sa_mask);
            // The three signals block one another while the handler runs, so a second one cannot
            // cut the removal short.
            for (const int other : {SIGINT, SIGTERM, SIGHUP}) {
                sigaddset(&action.sa_mask, other);
            }
            sigaction(signal, &action, nullptr);
        }
    }
}
