// output_path.h: the one rule for what the programs write, and the files
// they must not write over.
//
// Owns how the programs open a path the user gives them to write
// (raywalk-map's OUT, raywalk-replay's --frames, --gif and --trace,
// raywalk-assets --bundle's OUT, raywalk --record, and every such output to
// come):
//   - "-" is standard output; the program's own standard output (its report)
//     then goes to standard error, so that the data stays whole. Only one
//     output may take it;
//   - a symlink is followed, a dangling one too (its target is created);
//   - a regular file, or a name that does not exist, is written all or
//     nothing: under a temporary name beside it, renamed over it once whole
//     (CloseOutput), with the old file's mode (a new one: 0666 less the
//     umask); a failure leaves what was there. A file that cannot be written
//     (its mode) is refused. An output that keeps what exists (a recording)
//     is refused a regular file, and writes a new one as it goes;
//   - a regular file that is an input of the run (NoteInput: the same device
//     and inode, through links) is refused;
//   - a FIFO or a character device (/dev/null, /dev/stdout, a terminal) is
//     written through, opened without waiting: a FIFO that nothing reads is
//     refused; so is a descriptor the system names (/dev/stdout, /dev/fd/N),
//     even when it holds a regular file (emptied first);
//   - a directory, a socket or a block device is refused.
// The files a program names for itself (a data set's files) are changed all
// or nothing as a group (StageFile, CommitStagedFiles): each written under a
// temporary name beside it, all renamed into place once every one is whole;
// what stands at such a name (a link, a FIFO) is replaced, never written
// through.
// The temporary files and directories a run makes are removed at its end
// and, once RemoveTemporariesOnSignal is called, on SIGINT, SIGTERM and SIGHUP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Output {
    int fd = -1;
    std::string name;      // as given, for messages
    bool regular = false;  // a regular file this output made (a recording)
    std::string target;    // the file renamed into place at the close
    std::string temporary; // where it is written until then
    unsigned mode = 0;     // the target's mode
    uint64_t device = 0;   // which file it is
    uint64_t inode = 0;
};

enum class OutputUse {
    kReplace,      // an existing regular file is replaced, all or nothing
    kKeepExisting, // an existing regular file is refused (errno EEXIST)
};

// Opens NAME by the rule. Returns false with *why saying what stands in the
// way ("Is a directory", "a FIFO that nothing reads", ...) and errno set.
bool OpenOutput(const std::string& name, OutputUse use, Output* output, std::string* why);
// Writes all of BYTES; false (errno set) when the write fails, with
// *written (when given) the bytes that went out before it did.
bool WriteOutput(const Output& output, const void* bytes, size_t count, size_t* written = nullptr);
// Closes the output, a regular file renamed into place; false (errno set) when
// the close or the rename fails (the old file then stays).
bool CloseOutput(Output* output);
// After a failed write: closes the output and removes what it wrote (its
// temporary file, or a recording's new file), so that nothing cut short is
// left and an old file stays as it was.
void AbandonOutput(Output* output);
// "cannot write 'NAME': WHY", NAME with its control characters escaped.
std::string CannotWrite(const std::string& name, const std::string& why);
// Standard output back to the program and free for another output; no input
// noted. Called by tests.
void ResetOutputs();

// PATH (through its links) is read by this run as WHAT ("the key script",
// "a file of the data set"): an output that is the same regular file is
// refused, "it is WHAT 'PATH', an input of this run".
void NoteInput(const std::string& path, const std::string& what);
// Where PATH leads through its symbolic links, a dangling one's target too.
std::string FollowLinks(const std::string& path);

// ---------------------------------------------------------------- a change of several files
// Writes BYTES to a temporary file beside PATH (PATH is not followed), kept
// until CommitStagedFiles or DropStagedFiles. False with *why (errno's text).
bool StageFile(const std::string& path, const void* bytes, size_t count, std::string* why);
// Renames every staged file into place, in the order staged. False with
// *name and *why when a rename fails: the files renamed before it are new,
// the rest are removed.
bool CommitStagedFiles(std::string* name, std::string* why);
// Removes every staged file; nothing is changed.
void DropStagedFiles();

// ---------------------------------------------------------------- temporaries
// PATH (a file, or a directory emptied first) is removed at a fatal signal.
void RemoveAtSignal(const std::string& path);
// PATH is no longer removed (it was renamed, or removed).
void ForgetAtSignal(const std::string& path);
// SIGINT, SIGTERM and SIGHUP (where they are not ignored) remove what
// RemoveAtSignal names, then end the program as the signal does. Called by the
// headless tools' main.
void RemoveTemporariesOnSignal();
