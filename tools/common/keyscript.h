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

// 16 MiB: days of walking; a longer file is not a key script.
inline constexpr size_t kKeyScriptMaxBytes = 16u << 20;

// ---------------------------------------------------------------- reading and typing

// A pass number: decimal digits only, at most 2^64 - 1. Also raywalk-replay's --passes.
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
// The pass after the script's last line (0 for an empty script): the run of a
// script ends before it unless the script ends it first.
uint64_t KeyScriptEndPass();
// Starts typing the script from its first line; the Esc release follows frame
// END. Called once before the program runs.
void StartKeyScript(uint64_t endPass);
// Called after frame FRAME is shown: types through the keyboard vector the
// bytes of every line of pass FRAME or earlier not typed yet, in order, then
// the Esc release if FRAME is the end pass.
void FeedKeyScript(uint64_t frame);

// ---------------------------------------------------------------- recording

// Claims PATH for a recording: created new, never written over. Returns false
// with *error when it exists or cannot be made. Called by raywalk --record
// before anything runs.
bool OpenRecording(const std::string& path, std::string* error);
// Writes HEADER's lines as the recording's opening comment (control
// characters shown as '?'). Called once, just before the program runs.
void WriteRecordingHeader(const std::string& header);
// Appends BYTE as typed before the test of pass PASS (passes never go back).
void RecordByte(uint64_t pass, uint8_t byte);
// Flushes the file when a second has passed since the last flush, so that a
// session that is killed leaves a usable script. Called after every frame.
void FlushRecordingEachSecond();
// Ends the last line and closes the file. Returns false with *error when a
// write failed at any point of the recording.
bool FinishRecording(std::string* error);
// For a program that ends before its loop ran (a start-up failure): closes the
// recording and removes the file if no byte was recorded, else finishes it.
void AbandonRecording();

// Nothing read, nothing recording. Called by tests.
void ResetKeyScript();
