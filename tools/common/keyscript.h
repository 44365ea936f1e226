// keyscript.h: key scripts, the keyboard's bytes as text.
//
// Owns the one format that raywalk-replay reads, `raywalk --play` reads and
// `raywalk --record` writes: lines "PASS BYTE [BYTE ...]" (PASS decimal and
// non-decreasing, each BYTE hexadecimal, '#' to the end of the line a
// comment), LF or CR LF line ends, an optional UTF-8 byte order mark, no other
// control characters than tab, at most kKeyScriptMaxBytes. The bytes of pass
// P reach the keyboard vector after the frame that precedes the loop's test
// before pass P: frame 0 (the first, uncounted frame) precedes pass 0.
//
// Holds the script being played (read, then typed frame by frame) and the
// recording being written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 16 MiB: days of walking; a longer file is not a key script.
inline constexpr size_t kKeyScriptMaxBytes = 16u << 20;

// ---------------------------------------------------------------- reading and typing

// The largest pass number: a run is counted in 32-bit frames.
inline constexpr uint64_t kMaxPassNumber = 4294967295u;

// A pass number: decimal digits only, at most kMaxPassNumber. Also
// raywalk-replay's --passes and the page's ?passes=.
bool ParsePassNumber(std::string_view text, uint64_t* value);

// Reads the script NAME ("-": standard input) as the one to play. On failure
// returns false with *error saying why: "cannot read the key script 'NAME':
// ...", "the key script 'NAME' is too long ..." or "key script 'NAME' line N:
// ...". Called by raywalk-replay and raywalk --play before anything runs.
bool ReadKeyScript(const std::string& name, std::string* error);
// The same from text in memory (named NAME in messages). Used by ReadKeyScript and tests.
bool ParseKeyScript(const std::string& text, const std::string& name, std::string* error);
// Lines of the script read last (comments and blank lines not counted).
size_t KeyScriptLines();
// A line of the script read last that is a comment alone: its line number,
// its text from the '#' on (trailing blanks dropped) and how many key lines
// come before it. What a recording says of its walk is told there (verdict.h).
struct KeyScriptComment {
    unsigned line;
    std::string text;
    size_t keyLinesBefore;
};
const std::vector<KeyScriptComment>& KeyScriptComments();
// The pass after the script's last line (0 for an empty script): the run of a
// script ends before it unless the script ends it first.
uint64_t KeyScriptEndPass();
// The last frame a run of the script ending at END shows: the first pass
// whose bytes end the walk (its last byte typed the Esc release, which the
// loop's test after that frame acts on), or END, after which the Esc release
// is typed. A recording ends with the quit that stopped it: the walk watched
// pauses there (End) before the quit is taken.
uint64_t KeyScriptLastFrame(uint64_t end);
// Starts typing the script from its first line; the Esc release follows frame
// END. Called once before the program runs.
void StartKeyScript(uint64_t endPass);
// Called after frame FRAME is shown: types through the keyboard vector the
// bytes of every line of pass FRAME or earlier not typed yet, in order, then
// the Esc release if FRAME is the end pass.
void FeedKeyScript(uint64_t frame);
// The lines of the script typed so far, and the same put back: a walk put
// back at a checkpoint (main/checkpoint.h) types on from where it was then.
size_t KeyScriptTyped();
void SetKeyScriptTyped(size_t lines);

// ---------------------------------------------------------------- recording

// Claims PATH for a recording by the rule of output_path.h (a FIFO, a device
// or "-", standard output, written through): a regular file is made new,
// never written over. Returns false with *error when it exists or cannot be
// made. Called by raywalk --record before anything runs.
bool OpenRecording(const std::string& path, std::string* error);
// Writes HEADER's lines as the recording's opening comment (control
// characters shown as '?'). Called once, just before the program runs; false
// as WriteRecordedLines.
bool WriteRecordingHeader(const std::string& header, std::string* failure);
// Adds BYTE as typed before the test of pass PASS (passes never go back).
void RecordByte(uint64_t pass, uint8_t byte);
// Called after every frame: writes the lines of the passes so far, each
// whole, so that the file always plays as far as it goes, a killed session's
// too. A line that cannot be written whole is cut back to the end of the
// last whole line and the recording stops; the walk goes on unrecorded.
// Returns false once, then, with *failure: "recording stopped: cannot write
// 'PATH': REASON".
bool WriteRecordedLines(std::string* failure);
// The comment line (TEXT after its "# ") that FinishRecording writes after the
// last key line: what the walk showed (verdict.h). Set when the walk has ended.
void SetRecordingClosingLine(const std::string& text);
// Writes the last line and closes the file. Returns false with *error when
// the recording stopped, or a write failed: why, and how many passes the file
// holds.
bool FinishRecording(std::string* error);
// For a program that ends before its loop ran (a start-up failure): closes the
// recording and removes the file if no byte was recorded, else finishes it.
void AbandonRecording();
// No recording. Called by ResetKeyScript and OpenRecording.
void ResetRecording();

// Adds to the recording every line of the script typed so far, as typed: a
// walk taken over from a played recording begins with the played one's keys.
void RecordKeyScriptTyped();

// Nothing read, nothing recording. Called by tests.
void ResetKeyScript();
