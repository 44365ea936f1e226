// keyscript.cpp: reading, typing and recording key scripts.
#include "common/keyscript.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/output_path.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"

namespace {

// The script: line i types bytes[first[i] .. first[i + 1]) before pass passes[i].
std::vector<uint64_t> passes;
// Parallel to `passes`, with no entry for the end: the last line's bytes run to bytes.size(), a
// case each reader of this table has to handle.
std::vector<uint32_t> firsts;
std::vector<uint8_t> bytes;
std::vector<KeyScriptComment> comments;
// The first line not yet typed, and so also the number of lines typed.
size_t nextLine = 0;
uint64_t endPass = 0;

void ClearScript() {
    passes.clear();
    firsts.clear();
    bytes.clear();
    comments.clear();
    nextLine = 0;
    endPass = 0;
}

// ---------------------------------------------------------------- parsing

// A file name in a message, quoted, its control characters escaped.
std::string QuotedName(const std::string& name) {
    return "'" + PrintableText(name.c_str()) + "'";
}

// The script's name in a message: "-" is standard input.
std::string Shown(const std::string& name) {
    return name == "-" ? "(standard input)" : QuotedName(name);
}

// A word of the script in a message: a long one cut short.
std::string Quoted(std::string_view word) {
    // A word of 30 characters shows its first 24 and then "...", so a binary file cannot flood the
    // message.
    constexpr size_t kShown = 24;
    const std::string shown(word.substr(0, kShown));
    return "'" + PrintableText(shown.c_str()) + (word.size() > kShown ? "...'" : "'");
}

// One or two hexadecimal digits, with or without 0x, in either case.
bool ParseByte(std::string_view text, uint8_t* value) {
    size_t start = 0;
    // The prefix counts only with something after it: "0x" alone keeps start at 0 and fails on the
    // x. "0x1f" gives 1 * 16 + 15 = 31, and "0x1f0" is refused for its three digits.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        start = 2;
    }
    const size_t digits = text.size() - start;
    if (digits < 1 || digits > 2) {
        return false;
    }
    unsigned result = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        result = result * 16 + digit;
    }
    *value = static_cast<uint8_t>(result);
    return true;
}

// Takes the text piece by piece, so that a file that is no key script (a
// device, a binary) is refused at its first bad byte, not after it is read.
struct Parser {
    // The open line, the line number and the CR flag live across calls of Take, so a line or a CR
    // LF pair may be split between two blocks. Accepted lines go straight into the script's tables
    // above, so those must be cleared before a parser starts.
    std::string name;
    std::string line; // the line so far, without its end
    unsigned lineNumber = 1;
    size_t total = 0;
    bool carriageReturn = false; // the last byte was CR: LF must follow
    std::string error;

    // Returns false so that a caller can set the message and leave in one statement.
    bool Fail(const std::string& why) {
        error = "key script " + Shown(name) + " line " + std::to_string(lineNumber) + ": " + why;
        return false;
    }

    // Parses the finished line into the tables. A key line is a pass number and at least one byte,
    // as in "12 1e 9e # up", which adds pass 12 with the bytes 1e and 9e.
    bool EndLine() {
        size_t at = lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; // a BOM
        const size_t end = std::min(line.find('#'), line.size());
        // The next word of the line before its comment, or "" at its end.
        const auto next = [&]() {
            // Both ends are clamped to `end`, which also absorbs npos. A word therefore stops at a
            // '#' that touches it: "5#x" gives the word "5".
            const size_t start = std::min(line.find_first_not_of(" \t", at), end);
            at = std::min(line.find_first_of(" \t", start), end);
            return std::string_view(line).substr(start, at - start);
        };
        std::string_view word = next();
        if (word.empty()) {
            if (end < line.size()) { // a comment alone
                // Trailing blanks are trimmed, and the '#' itself guarantees that a last character
                // is found. The comment keeps the count of key lines before it, which is its place
                // among them. A comment after bytes on a key line is not kept.
                const size_t last = line.find_last_not_of(" \t");
                comments.push_back({lineNumber, line.substr(end, last + 1 - end), passes.size()});
            }
            line.clear();
            return true; // blank or comment only
        }
        uint64_t pass = 0;
        if (!ParsePassNumber(word, &pass)) {
            return Fail(Quoted(word) + " is not a pass number (a decimal number from 0 to " +
                        std::to_string(kMaxPassNumber) + ")");
        }
        // Equal passes are allowed, so one pass may span several lines. Falling ones are refused
        // because typing and the searches below walk the lines in order and stop at the first
        // later pass.
        if (!passes.empty() && pass < passes.back()) {
            return Fail("pass " + std::to_string(pass) + " comes after pass " +
                        std::to_string(passes.back()));
        }
        const size_t first = bytes.size();
        for (word = next(); !word.empty(); word = next()) {
            uint8_t byte = 0;
            if (!ParseByte(word, &byte)) {
                // Takes back the bytes of the refused line, which no entry of `firsts` covers yet.
                bytes.resize(first);
                return Fail(Quoted(word) + " is not a hexadecimal byte (00 to ff)");
            }
            bytes.push_back(byte);
        }
        if (bytes.size() == first) {
            return Fail("pass " + std::to_string(pass) + " has no bytes");
        }
        // Both tables grow only once the whole line is accepted, so they keep the same length.
        passes.push_back(pass);
        firsts.push_back(static_cast<uint32_t>(first));
        line.clear();
        return true;
    }

    bool Take(const char* data, size_t count) {
        // Compares with the room left instead of adding first. `total` never exceeds the limit, so
        // the subtraction cannot wrap.
        if (count > kKeyScriptMaxBytes - total) {
            error = "the key script " + Shown(name) + " is too long (more than " +
                    std::to_string(kKeyScriptMaxBytes >> 20) + " MiB)";
            return false;
        }
        total += count;
        for (size_t i = 0; i < count; ++i) {
            const unsigned char c = static_cast<unsigned char>(data[i]);
            // Tested before anything else, so a lone CR is caught at the next byte even when that
            // byte opens a new block.
            if (carriageReturn && c != '\n') {
                return Fail("a carriage return ends the line: lines end with LF or CR LF");
            }
            carriageReturn = c == '\r';
            if (c == '\n') {
                // The line is parsed before the number goes up, so a message names the line at
                // fault.
                if (!EndLine()) {
                    return false;
                }
                ++lineNumber;
            } else if (c == '\0') {
                return Fail("a NUL byte: a key script is text");
            } else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
                char why[64];
                std::snprintf(why, sizeof why, "control character 0x%02X", c);
                return Fail(why);
            } else if (c != '\r') {
                line.push_back(static_cast<char>(c));
            }
        }
        return true;
    }

    // Takes a last line that has no LF. A CR still waiting for its LF is refused, as it is inside
    // the text.
    bool End() {
        if (carriageReturn) {
            return Fail("a carriage return ends the line: lines end with LF or CR LF");
        }
        return line.empty() || EndLine();
    }
};

// The one way out of parsing: a failure empties the tables, so the script is either whole or has
// no lines at all.
bool Finish(Parser& parser, bool ok, std::string* error) {
    if (!ok) {
        ClearScript();
        *error = parser.error;
    }
    return ok;
}

// ---------------------------------------------------------------- recording

// The file holds whole lines only: `line` is the open one (its pass's bytes
// so far), written once its pass is over.
Output recording;
// Set when a write fails or a pass number is too large. The file stays open, so FinishRecording
// can still close it and say how much it holds.
bool recordingStopped = false;
bool stopTold = false;  // WriteRecordedLines has said so
std::string stopReason; // why it stopped
uint64_t stoppedAt = 0; // the first pass the file does not hold
std::string line;
bool lineOpen = false;
uint64_t recordedPass = 0;
uint64_t recordedBytes = 0;
uint64_t wholeBytes = 0; // the file's length: its whole lines
std::string closingLine; // written after the last key line

bool Recording() {
    return recording.fd >= 0 && !recordingStopped;
}

// Writes TEXT, whole lines, at the end of the file. A write that fails cuts
// the file back to the end of the last whole line and stops the recording
// before PASS; the program goes on unrecorded.
bool WriteLines(const std::string& text, uint64_t pass) {
    size_t written = 0;
    if (WriteOutput(recording, text.data(), text.size(), &written)) {
        wholeBytes += text.size();
        return true;
    }
    // Saved at once, because the ftruncate below may change errno.
    stopReason = std::strerror(errno);
    // Finds the last line end among the bytes that got out. For "# a\n# b\n" with 6 of 8 bytes
    // written, the search from index 5 finds the LF at 3, so 4 bytes are kept. With nothing
    // written, or no LF among the bytes, no part of this text counts.
    const size_t whole = written == 0 ? std::string::npos : text.rfind('\n', written - 1);
    if (whole != std::string::npos) {
        wholeBytes += whole + 1;
    }
    // Only a regular file can be cut back; other outputs keep the partial line.
    if (recording.regular) {
        [[maybe_unused]] const int cut = ftruncate(recording.fd, static_cast<off_t>(wholeBytes));
    }
    recordingStopped = true;
    stoppedAt = pass;
    return false;
}

// The open line, ended and written.
bool EndRecordedLine() {
    if (!lineOpen) {
        return true;
    }
    // Closed before the write, so a line that fails is not tried again.
    lineOpen = false;
    line += '\n';
    const bool ok = WriteLines(line, recordedPass);
    line.clear();
    return ok;
}

std::string StopMessage() {
    return "recording stopped: " + CannotWrite(recording.name, stopReason);
}

} // namespace

// The script held before is dropped even when the new text turns out to be bad.
bool ParseKeyScript(const std::string& text, const std::string& name, std::string* error) {
    ClearScript();
    Parser parser;
    parser.name = name;
    return Finish(parser, parser.Take(text.data(), text.size()) && parser.End(), error);
}

bool ReadKeyScript(const std::string& name, std::string* error) {
    ClearScript();
    FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read the key script " + Shown(name) + ": " + std::strerror(errno);
        return false;
    }
    Parser parser;
    parser.name = name;
    bool ok = true;
    static char buffer[65536];
    size_t count = 0;
    // Stops at the parser's first refusal, so an endless input is not read on after a bad byte. A
    // count of 0 is the end or an error, which ferror settles below.
    while (ok && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        ok = parser.Take(buffer, count);
    }
    if (ok && std::ferror(file) != 0) {
        parser.error = "cannot read the key script " + Shown(name) + ": " + std::strerror(errno);
        ok = false;
    }
    // Standard input is not this function's to close.
    if (file != stdin) {
        std::fclose(file);
    }
    return Finish(parser, ok && parser.End(), error);
}

size_t KeyScriptLines() {
    return passes.size();
}

const std::vector<KeyScriptComment>& KeyScriptComments() {
    return comments;
}

// The first pass after the script: 41 when the last line is for pass 40.
uint64_t KeyScriptEndPass() {
    return passes.empty() ? 0 : passes.back() + 1;
}

// Finds the first pass before `end` whose very last byte is kEscReleased, and returns `end` when
// there is none. With lines for passes 3, 3 and 9, the first is skipped because pass 3 goes on in
// the second. The byte followed by others in its pass does not count.
uint64_t KeyScriptLastFrame(uint64_t end) {
    for (size_t at = 0; at < passes.size() && passes[at] < end; ++at) {
        // The pass's last byte: that of its last line.
        const bool lastOfPass = at + 1 == passes.size() || passes[at + 1] != passes[at];
        const size_t lineEnd = at + 1 < firsts.size() ? firsts[at + 1] : bytes.size();
        if (lastOfPass && lineEnd > firsts[at] && bytes[lineEnd - 1] == kEscReleased) {
            return passes[at];
        }
    }
    return end;
}

// Rewinds to the first line and keeps the loaded script, so the same script can be typed again.
void StartKeyScript(uint64_t end) {
    nextLine = 0;
    endPass = end;
}

void FeedKeyScript(uint64_t frame) {
    // Takes each line up to and including `frame`, so passes that had no call of their own are
    // caught up. With lines for 3 and 5, a call for 2 types nothing and a following call for 5
    // types both.
    for (; nextLine < passes.size() && passes[nextLine] <= frame; ++nextLine) {
        const size_t last = nextLine + 1 < firsts.size() ? firsts[nextLine + 1] : bytes.size();
        for (size_t i = firsts[nextLine]; i < last; ++i) {
            Kbd_Deliver(bytes[i]);
        }
    }
    // Comes after the script's own bytes for this pass. The test is for equality, so the key is
    // sent only if a call is made for exactly endPass.
    if (frame == endPass) {
        Kbd_Deliver(kEscReleased);
    }
}

size_t KeyScriptTyped() {
    return nextLine;
}

// Moves the position without delivering a byte; a count beyond the script is cut to its end.
void SetKeyScriptTyped(size_t lines) {
    nextLine = std::min(lines, passes.size());
}

// Copies the lines already typed into the recording, byte by byte through RecordByte. Lines of one
// pass are joined on the way: "5 1e" and "5 9e" come out as "5 1e 9e". Comments are not copied.
void RecordKeyScriptTyped() {
    for (size_t index = 0; index < nextLine; ++index) {
        const size_t last = index + 1 < firsts.size() ? firsts[index + 1] : bytes.size();
        for (size_t i = firsts[index]; i < last; ++i) {
            RecordByte(passes[index], bytes[i]);
        }
    }
}

bool OpenRecording(const std::string& path, std::string* error) {
    // Closes an earlier recording and forgets its state, the closing line included, so
    // SetRecordingClosingLine has to come after this call.
    ResetRecording();
    std::string why;
    if (!OpenOutput(path, OutputUse::kKeepExisting, &recording, &why)) {
        *error = errno == EEXIST
                     ? QuotedName(path) + " exists: a recording never writes over a file"
                     : "cannot write the recording " + QuotedName(path) + ": " + why;
        return false;
    }
    return true;
}

bool WriteRecordingHeader(const std::string& header, std::string* failure) {
    if (!Recording()) {
        return true;
    }
    std::string text = "# ";
    for (size_t i = 0; i < header.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(header[i]);
        if (c == '\n') {
            // Each header line gets its own "# ", so "a\nb" becomes "# a\n# b\n". An LF at the
            // very end starts no further comment line.
            text += i + 1 < header.size() ? "\n# " : "\n";
        } else {
            // The parser refuses control characters even in comments, so they become '?' to keep
            // the recording readable as a key script.
            text += (c < 0x20 && c != '\t') || c == 0x7F ? '?' : static_cast<char>(c);
        }
    }
    if (text.back() != '\n') {
        text += '\n';
    }
    if (!WriteLines(text, 0)) {
        *failure = StopMessage();
        // The caller has the message now, so WriteRecordedLines will not repeat it.
        stopTold = true;
        return false;
    }
    return true;
}

// Only gathers text. The line of a pass goes to the file when a byte of another pass arrives, or
// when WriteRecordedLines or FinishRecording ends it.
void RecordByte(uint64_t pass, uint8_t byte) {
    if (!Recording()) {
        return;
    }
    if (lineOpen && pass != recordedPass && !EndRecordedLine()) {
        return; // told at the next frame
    }
    // An open line belongs to an earlier, valid pass and was written just above, so the file holds
    // what came before this pass.
    if (pass > kMaxPassNumber) {
        recordingStopped = true;
        stoppedAt = pass;
        stopReason = "the walk is longer than a key script can hold";
        return;
    }
    char text[32];
    // The first byte of a pass opens the line with its number, as "12 1e"; the next adds " 9e".
    if (lineOpen) {
        std::snprintf(text, sizeof text, " %02x", static_cast<unsigned>(byte));
    } else {
        std::snprintf(text, sizeof text, "%" PRIu64 " %02x", pass, static_cast<unsigned>(byte));
    }
    line += text;
    lineOpen = true;
    recordedPass = pass;
    ++recordedBytes;
}

// Returns false once per recording at most, the first time it finds the recording stopped; without
// a recording, or once that is told, it returns true.
bool WriteRecordedLines(std::string* failure) {
    if (recording.fd < 0 || stopTold) {
        return true;
    }
    if (!recordingStopped) {
        // Ending the line here puts the pass in the file. Were more bytes of the same pass to
        // follow, they would start a second line with its number, which the parser accepts.
        EndRecordedLine();
    }
    if (!recordingStopped) {
        return true;
    }
    *failure = StopMessage();
    stopTold = true;
    return false;
}

bool FinishRecording(std::string* error) {
    if (recording.fd < 0) {
        return true;
    }
    // The order matters: the closing line is written only when the last key line got out, so it
    // cannot follow a gap.
    if (!recordingStopped && EndRecordedLine() && !closingLine.empty()) {
        WriteLines("# " + closingLine + "\n", recordedPass + 1);
    }
    closingLine.clear();
    // Tells of the stop even if WriteRecordedLines did so before, because this message adds how
    // much of the walk can be played.
    const std::string why = recordingStopped ? StopMessage() + "; " : "";
    const bool closed = CloseOutput(&recording);
    if (!recordingStopped && closed) {
        return true;
    }
    if (!recordingStopped) {
        *error = "cannot write the recording " + QuotedName(recording.name) + ": " +
                 std::strerror(errno);
        return false;
    }
    // Passes count from 0, so the first pass missing is also the number of passes held: a stop at
    // 40 leaves passes 0 to 39.
    const std::string held = std::to_string(stoppedAt);
    *error =
        why + QuotedName(recording.name) +
        (stoppedAt == 0 ? " holds no pass of the walk"
                        : " holds the first " + held + (stoppedAt == 1 ? " pass" : " passes") +
                              " of the walk (raywalk-replay --passes " + held + " plays them all)");
    return false;
}

void SetRecordingClosingLine(const std::string& text) {
    closingLine = text;
}

void AbandonRecording() {
    if (recording.fd < 0) {
        return;
    }
    // Only key bytes count here, so a recording with nothing but its header is given up. One with
    // keys is finished like any other, and its error is dropped.
    if (recordedBytes == 0) {
        AbandonOutput(&recording);
        return;
    }
    std::string ignored;
    FinishRecording(&ignored);
}

void ResetRecording() {
    // Closes the file without writing the open line; FinishRecording must run first if that line
    // is to be kept.
    if (recording.fd >= 0) {
        CloseOutput(&recording);
    }
    recording = Output{};
    recordingStopped = false;
    stopTold = false;
    stopReason.clear();
    stoppedAt = 0;
    line.clear();
    lineOpen = false;
    recordedPass = 0;
    recordedBytes = 0;
    wholeBytes = 0;
    closingLine.clear();
}

void ResetKeyScript() {
    ClearScript();
    ResetRecording();
}

// Takes digits only, with no sign or blank; leading zeros are fine, so "007" is 7. `*value` is
// left alone on failure.
bool ParsePassNumber(std::string_view text, uint64_t* value) {
    if (text.empty()) {
        return false;
    }
    uint64_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so a long run of digits is refused as soon as it passes the
        // limit.
        if (result > kMaxPassNumber) {
            return false;
        }
    }
    *value = result;
    return true;
}
