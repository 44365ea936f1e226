// verdict.h: what a recording says of its walk, and whether a replay of it
// still holds.
//
// Owns the recording's opening lines that name what it was made with, its
// closing line, the hash of a frame as the page hashes it, and the verdict.
// A recording (raywalk --record, the page's) opens with the comment
//
//   # raywalk VERSION key script, recorded DATE
//   # data set SHA-256: HEX           (dataset_hash.h)
//   # ...                             (where, at what frame rate, how to play it)
//
// and, when the walk has ended, closes with the line
//
//   # end: N frames shown, the last one's SHA-256 HEX
//
// N the frames ShowScreenBuffer showed, the first (uncounted) one included, as
// raywalk-replay --frames counts them; HEX the SHA-256 of the last one as
// 320 x 200 RGB, row 0 first, each DAC value through DacTo8Bit (what the
// page's test mode hashes). A recording cut short has no closing line.
//
// The verdict on a replay: status 0 "verified: N frames, the last one
// identical"; 1 "differs: ..." naming what differs, the data set first, then
// the version, then the frames; 2 when the script cannot be checked (no
// closing line, or a malformed one), with why.
#pragma once

#include <cstdint>
#include <string>

// The recording's opening comment for a walk on the data set DATASET (hex):
// its first two lines, then the lines of MORE (each ending in '\n'), to go to
// WriteRecordingHeader (keyscript.h).
std::string RecordingHeader(const std::string& dataSet, const std::string& more);
// The recording's closing line, without its '#': for SetRecordingClosingLine.
std::string RecordingClosingLine(uint64_t frames, const std::string& lastFrame);

// The SHA-256 (hex) of the data set in DIR (dataset_hash.h), or "" when it
// cannot be read (the program then stops at start-up with its own message).
std::string DataSetSha256Hex(const std::string& dir);

// The SHA-256 (hex) of vgaFrame through vgaDac as 320 x 200 RGB, row 0 first:
// after the walk, the last frame shown. Once, at the end of a walk.
std::string FrameSha256Hex();

// What the script read last (keyscript.h) says of its walk.
struct RecordedWalk {
    bool told = false;   // it has the data set's line or a closing line: a recording
    std::string problem; // why it cannot be checked; empty when it can
    std::string version;
    std::string dataSet;
    uint64_t frames = 0;
    std::string lastFrame;
};
RecordedWalk ReadRecordedWalk();

// The frame rate a played walk keeps to, the window's and the page's alike:
// the one the script read last names in its first comment line "# frame
// rate: N frames a second..." (N at most kFramePaceMax; more is
// kFramePaceMax), else (no such line, or one that names no number, as a walk
// recorded unpaced says "as fast as ... could show") OTHERWISE. RAYWALK_FPS
// (the page's ?fps=), when given, goes before it.
uint32_t RecordedFrameRate(uint32_t otherwise);

struct Verdict {
    int status; // 0 verified, 1 differs, 2 cannot be checked
    std::string text;
};
// The replay of WALK on the data set DATASET (hex; empty: it could not be
// read) showed FRAMES frames, the last one hashing to LASTFRAME. With a
// problem: status 2, "not checked: PROBLEM".
Verdict JudgeReplay(const RecordedWalk& walk, const std::string& dataSet, uint64_t frames,
                    const std::string& lastFrame);
