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
// and, when the walk has ended, closes with the lines
//
//   # every frame's XXH3-64: 1:H 2:H 4:H ... N:H
//   # end: N frames shown, the last one's SHA-256 HEX
//
// N the frames ShowScreenBuffer showed, the first (uncounted) one included, as
// raywalk-replay --frames counts them; HEX the SHA-256 of the last one as
// 320 x 200 RGB, row 0 first, each DAC value through DacTo8Bit (what the
// page's test mode hashes). Each C:H is the running hash (XXH3, 64 bits, 16
// hex digits) of the first C frames, each frame its 64000 palette indices
// then the 768 DAC values, at every power of two below N and at N: a replay
// that differs is told where its frames first differ. The end line is as it
// was before the hash line came: a reader that does not know the hash line
// takes it for a comment and checks the last frame. A recording cut short has
// neither line.
//
// The verdict on a replay: status 0 "verified: N frames, every one
// identical" (a recording without the hash line: "..., the last one identical
// (the recording holds no hash of every frame)"); 1 "differs: ..." naming
// what differs, the data set first, then the version, then the frames and
// where they first differ; 2 when the script cannot be checked (no closing
// line, or a malformed one), with why.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The recording's opening comment for a walk on the data set DATASET (hex):
// its first two lines, then the lines of MORE (each ending in '\n'), to go to
// WriteRecordingHeader (keyscript.h).
std::string RecordingHeader(const std::string& dataSet, const std::string& more);
// The recording's closing lines, without the first's '#': for
// SetRecordingClosingLine. The hash line comes first when the running hash
// holds exactly FRAMES frames.
std::string RecordingClosingLine(uint64_t frames, const std::string& lastFrame);

// The running hash of the frames shown, for the recording's hash line and the
// verdict. StartFramesHash before a walk (and before it is run again from its
// start); AddFrameToHash after every frame shown (vgaFrame, vgaDac) of a walk
// that is recorded or judged.
void StartFramesHash();
void AddFrameToHash();
// The running hash as it stands, as bytes (FramesHashNow), and put back
// (PutBackFramesHash): kept with a watched walk's checkpoints (watch.h), so
// that a walk that goes back is hashed as the frames it shows.
std::string FramesHashNow();
void PutBackFramesHash(const std::string& kept);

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
    // The hash line's running hashes (count, 16 hex digits); empty without one.
    std::vector<std::pair<uint64_t, std::string>> frameHashes;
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
// "recorded on data set aaaa..., this is bbbb..." (or "..., this one cannot
// be read") when DATASET is not the one WALK was recorded on, else "".
std::string OtherDataSet(const RecordedWalk& walk, const std::string& dataSet);
// FRAMES for a replay stopped as it went past the frames recorded.
inline constexpr uint64_t kPastRecordedFrames = ~uint64_t{0};
// The replay of WALK on the data set DATASET (hex; empty: it could not be
// read) showed FRAMES frames, the last one hashing to LASTFRAME, its running
// hash the one AddFrameToHash took. With a problem: status 2, "not checked:
// PROBLEM".
Verdict JudgeReplay(const RecordedWalk& walk, const std::string& dataSet, uint64_t frames,
                    const std::string& lastFrame);
