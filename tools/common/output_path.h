// output_path.h: the one rule for an output named on a command line.
//
// Owns how the programs open a path the user gives them to write
// (raywalk-map render's OUT, raywalk-replay's --frames and --trace, raywalk
// --record, and every such output to come):
//   - "-" is standard output; the program's own standard output (its report)
//     then goes to standard error, so that the data stays whole. Only one
//     output may take it;
//   - a symlink is followed, a dangling one too (its target is created);
//   - a name that does not exist is created (mode 0666 less the umask);
//   - a regular file is written over, unless the output keeps what exists
//     (a recording), when it is refused;
//   - a FIFO or a character device (/dev/null, /dev/stdout, a terminal) is
//     written through, opened without waiting: a FIFO that nothing reads is
//     refused;
//   - a directory, a socket or a block device is refused.
// The files a program names for itself (a data set's files, replay's
// frame-NNNNN.png) are not outputs of this kind: they are written under a
// temporary name and renamed into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Output {
    int fd = -1;
    std::string name;     // as given, for messages
    bool regular = false; // a regular file this output made or emptied
    uint64_t device = 0;  // and which file it is
    uint64_t inode = 0;
};

enum class OutputUse {
    kReplace,      // an existing regular file is written over
    kKeepExisting, // an existing regular file is refused (errno EEXIST)
};

// Opens NAME by the rule. Returns false with *why saying what stands in the
// way ("Is a directory", "a FIFO that nothing reads", ...) and errno set.
bool OpenOutput(const std::string& name, OutputUse use, Output* output, std::string* why);
// Writes all of BYTES; false (errno set) when the write fails, with
// *written (when given) the bytes that went out before it did.
bool WriteOutput(const Output& output, const void* bytes, size_t count, size_t* written = nullptr);
// Closes the output; false (errno set) when the close reports a failed write.
bool CloseOutput(Output* output);
// After a failed write: closes the output and removes it when it is a regular
// file, so that nothing cut short is left.
void AbandonOutput(Output* output);
// "cannot write 'NAME': WHY", NAME with its control characters escaped.
std::string CannotWrite(const std::string& name, const std::string& why);
// Standard output back to the program and free for another output. Called by tests.
void ResetOutputs();
