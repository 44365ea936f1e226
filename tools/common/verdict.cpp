// verdict.cpp: a recording's opening and closing lines, and the verdict.
#include "common/verdict.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "common/dataset_hash.h"
#include "common/keyscript.h"
#include "common/sha256.h"
#include "common/version.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"

// xxHash, header only: the same code natively and in the page.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// Each prefix carries the "# " a comment line has in the script, so it can be compared with the
// comment's text as it stands. They are the recording's file format: change one and recordings
// already written are no longer recognised.
constexpr std::string_view kVersionStart = "# raywalk ";
constexpr std::string_view kVersionEnd = " key script";
constexpr std::string_view kDataSetStart = "# data set SHA-256: ";
// Shorter than the full form ParseClosing asks for, so that a damaged closing line is still taken
// for one and reported, not passed over as an ordinary comment.
constexpr std::string_view kClosingStart = "# end:";
constexpr std::string_view kClosingForm = "'# end: N frames shown, the last one's SHA-256 HEX'";
constexpr std::string_view kFramesStart = "# every frame's XXH3-64:";

// The running hash of the frames shown so far, and its value at each power of two.
XXH3_state_t framesState;
// Zero also means that framesState may not be set up yet: AddFrameToHash resets it before the
// first frame goes in.
uint64_t framesHashed = 0;
std::vector<uint64_t> framesAtPowers; // [k]: after 2^k frames

// Zero-padded to 16 lower-case digits, the form ParseFrameHashes demands, because hashes are
// compared as strings. The 17th char is the terminating NUL.
std::string Hex16(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Taking 1 away flips the lowest set bit and those below it: 8 & 7 is 0, but 6 & 5 is 4. Zero
// would pass that test, so it is ruled out first.
bool IsPowerOfTwo(uint64_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

// The replay's running hash after COUNT frames, or "" when it was not kept.
std::string ReplayHashAt(uint64_t count) {
    // The digest leaves the state unchanged, so more frames can be added after it is asked for.
    if (count == framesHashed && count != 0) {
        return Hex16(XXH3_64bits_digest(&framesState));
    }
    // Earlier counts are known at powers of two alone. After 5 frames, count 4 gives k = 2 and
    // framesAtPowers[2], while count 3 gives "".
    if (IsPowerOfTwo(count) && count < framesHashed) {
        size_t k = 0;
        while ((uint64_t{1} << k) != count) {
            ++k;
        }
        return Hex16(framesAtPowers[k]);
    }
    return "";
}

// The hash line's counts and hashes, "1:H 2:H ... N:H"; false when malformed.
bool ParseFrameHashes(std::string_view text, std::vector<std::pair<uint64_t, std::string>>* out) {
    out->clear();
    while (!text.empty()) {
        // Each item must bring its own leading space; the remaining text then starts at the next
        // item's space or is empty.
        if (text[0] != ' ') {
            return false;
        }
        text.remove_prefix(1);
        const size_t colon = text.find(':');
        // For the last item find gives npos, which min turns into the end of the text. A colon
        // beyond end belongs to a later item, so the present one has none and is refused.
        const size_t end = std::min(text.find(' '), text.size());
        uint64_t count = 0;
        if (colon == std::string_view::npos || colon > end ||
            !ParsePassNumber(text.substr(0, colon), &count)) {
            return false;
        }
        const std::string_view hex = text.substr(colon + 1, end - colon - 1);
        if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
            return false;
        }
        out->emplace_back(count, std::string(hex));
        text.remove_prefix(end);
    }
    // 1, 2, 4, ... each power of two below the last count, then the last.
    for (size_t i = 0; i < out->size(); ++i) {
        const uint64_t count = (*out)[i].first;
        const uint64_t power = uint64_t{1} << std::min<size_t>(i, 63);
        // All but the last count must be exactly 2^i. The last may be anything above its
        // predecessor up to 2^i: for 5 frames the counts are 1, 2, 4, 5, and for 4 frames they are
        // 1, 2, 4, with no repeat of the 4. The shift is capped at 63 since a wider one is
        // undefined.
        if (i + 1 < out->size() ? count != power
                                : count > power || (i > 0 && count <= (*out)[i - 1].first)) {
            return false;
        }
    }
    return !out->empty();
}

bool IsHex64(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "# end: N frames shown, the last one's SHA-256 HEX" read into *frames and *hex.
bool ParseClosing(std::string_view text, uint64_t* frames, std::string* hex) {
    // Must match word for word what RecordingClosingLine writes, with the "# " in front.
    constexpr std::string_view kStart = "# end: ";
    constexpr std::string_view kMiddle = " frames shown, the last one's SHA-256 ";
    if (text.substr(0, kStart.size()) != kStart) {
        return false;
    }
    text.remove_prefix(kStart.size());
    const size_t digits = text.find(' ');
    if (digits == std::string_view::npos || !ParsePassNumber(text.substr(0, digits), frames) ||
        text.substr(digits, kMiddle.size()) != kMiddle) {
        return false;
    }
    text.remove_prefix(digits + kMiddle.size());
    *hex = std::string(text);
    // Whatever follows the fixed words must be the hash and nothing else, so trailing text makes
    // the line malformed. *frames and *hex may already be set when this returns false.
    return IsHex64(text);
}

std::string LineProblem(const KeyScriptComment& comment, const std::string& why) {
    return "line " + std::to_string(comment.line) + ": " + why;
}

// A's and B's first hex digits, four or as many more as tell them apart.
std::string Short(const std::string& a, const std::string& b) {
    // Stops at the first length where the two differ: "abcd12" against "abcd34" gives "abcd1" and
    // the ellipsis. An empty B differs at once, which leaves four digits.
    size_t digits = 4;
    while (digits < a.size() && a.compare(0, digits, b, 0, digits) == 0) {
        ++digits;
    }
    return a.substr(0, digits) + "\u2026";
}

} // namespace

std::string RecordingHeader(const std::string& dataSet, const std::string& more) {
    const std::time_t now = std::time(nullptr);
    char date[32] = "?";
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    // ReadRecordedWalk finds the version between "# raywalk " and " key script" and the hash after
    // "# data set SHA-256: ", so this wording and those constants must change together. The first
    // '#' is not put here.
    return std::string("raywalk ") + kRaywalkVersion + " key script, recorded " + date +
           "\ndata set SHA-256: " + dataSet + "\n" + more;
}

std::string RecordingClosingLine(uint64_t frames, const std::string& lastFrame) {
    std::string hashes;
    // When the running hash covers some other number of frames, the hash line is left out and the
    // end line stands alone, which JudgeReplay accepts with a weaker verdict.
    if (frames == framesHashed && frames != 0) {
        hashes = std::string(kFramesStart.substr(2));
        // Powers strictly below the total, which is then added by itself: 5 frames give 1, 2, 4
        // and 5, and 4 frames give 1, 2 and 4. This is the sequence ParseFrameHashes checks for.
        for (uint64_t count = 1; count < frames; count *= 2) {
            hashes += " " + std::to_string(count) + ":" + ReplayHashAt(count);
        }
        // The text so far lacks its opening '#', but the second line needs its own, hence the "\n#
        // " before "end:".
        hashes += " " + std::to_string(frames) + ":" + ReplayHashAt(frames) + "\n# ";
    }
    return hashes + "end: " + std::to_string(frames) + " frames shown, the last one's SHA-256 " +
           lastFrame;
}

void StartFramesHash() {
    XXH3_64bits_reset(&framesState);
    framesHashed = 0;
    framesAtPowers.clear();
}

void AddFrameToHash() {
    // Covers a walk begun without StartFramesHash, as the hash state must be reset before its
    // first update.
    if (framesHashed == 0) {
        StartFramesHash();
    }
    // Indices first, then the DAC values, so a change of palette alone changes the hash. The order
    // and the sizes are part of the recorded format.
    XXH3_64bits_update(&framesState, vgaFrame, kScreenBytes);
    XXH3_64bits_update(&framesState, vgaDac, sizeof vgaDac);
    ++framesHashed;
    // Taken after the count goes up, so entry k is the hash of 2^k frames: entries are added at
    // frames 1, 2, 4, 8 and so on, and the vector stays small on long walks.
    if (IsPowerOfTwo(framesHashed)) {
        framesAtPowers.push_back(XXH3_64bits_digest(&framesState));
    }
}

std::string FramesHashNow() {
    // Layout: the hash state, the frame count, then the hashes at powers of two up to the end.
    // These are raw memory bytes, so they depend on the build that made them and are no file
    // format.
    std::string kept(sizeof framesState + sizeof framesHashed, '\0');
    std::memcpy(kept.data(), &framesState, sizeof framesState);
    std::memcpy(kept.data() + sizeof framesState, &framesHashed, sizeof framesHashed);
    kept.append(reinterpret_cast<const char*>(framesAtPowers.data()),
                framesAtPowers.size() * sizeof(uint64_t));
    return kept;
}

void PutBackFramesHash(const std::string& kept) {
    constexpr size_t kFixed = sizeof framesState + sizeof framesHashed;
    // A string that cannot have this layout, an empty one included, starts the hash afresh. The
    // copies below rely on this check for their sizes.
    if (kept.size() < kFixed || (kept.size() - kFixed) % sizeof(uint64_t) != 0) {
        StartFramesHash();
        return;
    }
    std::memcpy(&framesState, kept.data(), sizeof framesState);
    std::memcpy(&framesHashed, kept.data() + sizeof framesState, sizeof framesHashed);
    framesAtPowers.resize((kept.size() - kFixed) / sizeof(uint64_t));
    std::memcpy(framesAtPowers.data(), kept.data() + kFixed,
                framesAtPowers.size() * sizeof(uint64_t));
}

std::string DataSetSha256Hex(const std::string& dir) {
    Sha256Digest digest{};
    std::string error;
    // The reason for a failure is dropped here; callers see just the empty string, which
    // OtherDataSet words as "cannot be read".
    return DataSetSha256(dir, &digest, &error) ? Sha256Hex(digest) : "";
}

std::string FrameSha256Hex() {
    // Static to keep the whole RGB picture off the stack; calls therefore share one buffer and
    // must not overlap.
    static uint8_t rgb[kFrameRgbBytes];
    FrameRgb(rgb);
    return Sha256Hex(Sha256(rgb, sizeof rgb));
}

uint32_t RecordedFrameRate(uint32_t otherwise) {
    constexpr std::string_view kStart = "# frame rate: ";
    constexpr std::string_view kUnit = " frames a second";
    for (const KeyScriptComment& comment : KeyScriptComments()) {
        const std::string_view text = comment.text;
        if (text.substr(0, kStart.size()) != kStart) {
            continue;
        }
        size_t end = kStart.size();
        uint64_t rate = 0;
        for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) {
            // Clamped at each digit, so however long the number is, it cannot overflow.
            rate = std::min<uint64_t>(rate * 10 + static_cast<uint64_t>(text[end] - '0'),
                                      kFramePaceMax);
        }
        // The first frame rate line decides, even when it names no number: later ones are not
        // looked at.
        if (end == kStart.size() || text.substr(end, kUnit.size()) != kUnit) {
            return otherwise;
        }
        return static_cast<uint32_t>(rate);
    }
    return otherwise;
}

RecordedWalk ReadRecordedWalk() {
    RecordedWalk walk;
    bool closed = false;
    bool hashed = false;
    std::string malformed;
    // Keeps the first fault met, so the problem reported is the earliest one in the script.
    const auto fault = [&](const std::string& why) {
        if (malformed.empty()) {
            malformed = why;
        }
    };
    for (const KeyScriptComment& comment : KeyScriptComments()) {
        const std::string_view text = comment.text;
        // The version and data set count only in comments ahead of the first key line; the same
        // words further down are ignored.
        const bool opening = comment.keyLinesBefore == 0;
        if (opening && walk.version.empty() &&
            text.substr(0, kVersionStart.size()) == kVersionStart) {
            const size_t end = text.find(kVersionEnd, kVersionStart.size());
            // The version must be one non-empty word: "# raywalk 1.2 key script" gives "1.2". A
            // line that fails this is no fault in itself, but the version stays empty and is
            // reported at the end.
            if (end != std::string_view::npos && end > kVersionStart.size() &&
                text.substr(kVersionStart.size(), end - kVersionStart.size()).find(' ') ==
                    std::string_view::npos) {
                walk.version = text.substr(kVersionStart.size(), end - kVersionStart.size());
            }
        } else if (opening && text.substr(0, kDataSetStart.size()) == kDataSetStart) {
            walk.told = true;
            if (!walk.dataSet.empty()) {
                fault(LineProblem(comment, "a second data set line"));
            } else if (IsHex64(text.substr(kDataSetStart.size()))) {
                walk.dataSet = text.substr(kDataSetStart.size());
            } else {
                fault(LineProblem(comment, "the data set's SHA-256 is not 64 hex digits"));
            }
        } else if (text.substr(0, kFramesStart.size()) == kFramesStart) {
            walk.told = true;
            if (hashed) {
                fault(LineProblem(comment, "a second line of every frame's hash"));
            } else if (!ParseFrameHashes(text.substr(kFramesStart.size()), &walk.frameHashes)) {
                fault(LineProblem(comment, "the line of every frame's hash is '" +
                                               std::string(kFramesStart) +
                                               " 1:HEX 2:HEX 4:HEX ... N:HEX'"));
            } else if (comment.keyLinesBefore != KeyScriptLines()) {
                fault(LineProblem(comment, "key lines follow the line of every frame's hash"));
            }
            hashed = true;
        } else if (text.substr(0, kClosingStart.size()) == kClosingStart) {
            walk.told = true;
            if (closed) {
                fault(LineProblem(comment, "a second closing line"));
            } else if (!ParseClosing(text, &walk.frames, &walk.lastFrame)) {
                fault(
                    LineProblem(comment, std::string("a closing line is ") + kClosingForm.data()));
            } else if (walk.frames == 0) {
                fault(LineProblem(comment, "a walk shows at least one frame"));
            } else if (comment.keyLinesBefore != KeyScriptLines()) {
                fault(LineProblem(comment, "key lines follow the closing line"));
            }
            closed = true;
        }
    }
    // Checked after the loop because it needs both lines. The hash line is optional, so its
    // absence is no problem.
    if (malformed.empty() && !walk.frameHashes.empty() && closed &&
        walk.frameHashes.back().first != walk.frames) {
        malformed = "the hash of every frame counts " +
                    std::to_string(walk.frameHashes.back().first) + " frames, the closing line " +
                    std::to_string(walk.frames);
    }
    // A malformed line is reported ahead of a missing one, since it is the more exact reason. Any
    // problem set here makes JudgeReplay answer with status 2.
    if (!malformed.empty()) {
        walk.problem = malformed;
    } else if (!closed) {
        walk.problem = "no closing line (the frames shown and the last one's SHA-256): a "
                       "recording cut short, or a script written by hand";
    } else if (walk.dataSet.empty()) {
        walk.problem = "the opening comment does not give the data set's SHA-256";
    } else if (walk.version.empty()) {
        walk.problem = "the opening comment does not give the version ('# raywalk VERSION key "
                       "script')";
    }
    return walk;
}

std::string OtherDataSet(const RecordedWalk& walk, const std::string& dataSet) {
    if (dataSet == walk.dataSet) {
        return "";
    }
    return "recorded on data set " + Short(walk.dataSet, dataSet) +
           (dataSet.empty() ? std::string(", this one cannot be read")
                            : ", this is " + Short(dataSet, walk.dataSet));
}

// Reads the running hash through ReplayHashAt, so it must be called before StartFramesHash clears
// it for another walk.
Verdict JudgeReplay(const RecordedWalk& walk, const std::string& dataSet, uint64_t frames,
                    const std::string& lastFrame) {
    if (!walk.problem.empty()) {
        return {2, "not checked: " + walk.problem};
    }
    // Where the frames first differ, by the running hashes both hold.
    std::string firstDiffers;
    bool everyOne = false;
    if (!walk.frameHashes.empty() && frames != 0) {
        uint64_t before = 0;
        bool compared = true;
        // Running hashes cover all frames from the start, so the first mismatch lies after the
        // last match. Frames are numbered from 0: a match at 2 and a mismatch at 4 means frame 2
        // or 3, while a match at 1 and a mismatch at 2 means frame 1 exactly.
        for (const auto& [count, hex] : walk.frameHashes) {
            const std::string mine = ReplayHashAt(count);
            // The replay has no hash at this count, for instance because it was shorter. Nothing
            // is then claimed about every frame.
            if (mine.empty()) {
                compared = false;
                break;
            }
            if (mine != hex) {
                firstDiffers =
                    count - before == 1
                        ? "frame " + std::to_string(before) + " is the first that differs"
                        : "the first that differs is one of frames " + std::to_string(before) +
                              " to " + std::to_string(count - 1);
                break;
            }
            before = count;
        }
        everyOne = compared && firstDiffers.empty();
    }
    std::vector<std::string> differences;
    if (const std::string other = OtherDataSet(walk, dataSet); !other.empty()) {
        differences.push_back(other);
    }
    const bool sameFrames =
        frames == walk.frames && lastFrame == walk.lastFrame && firstDiffers.empty();
    // Another version is no difference by itself: a replay that matches in all else is still
    // verified. It is named only beside something that does differ, as a possible cause.
    if (walk.version != kRaywalkVersion && (!differences.empty() || !sameFrames)) {
        differences.push_back("recorded with raywalk " + walk.version + ", this is " +
                              kRaywalkVersion);
    }
    const std::string recorded = std::to_string(walk.frames);
    const std::string identical =
        everyOne ? " frames, every one identical" : " frames, the last one identical";
    // One branch at most speaks for the frames, the broadest difference first. The marker for
    // going past the end has to be caught before the general count test, which would print it as a
    // huge number.
    if (frames == 0) {
        differences.push_back("the walk did not start");
    } else if (frames == kPastRecordedFrames) {
        differences.push_back(recorded + " frames recorded, the replay goes on past them");
    } else if (frames != walk.frames) {
        differences.push_back(recorded + " frames recorded, " + std::to_string(frames) + " shown");
    } else if (lastFrame != walk.lastFrame) {
        differences.push_back(recorded + " frames, the last one differs (recorded " +
                              Short(walk.lastFrame, lastFrame) + ", this is " +
                              Short(lastFrame, walk.lastFrame) + ")");
    } else if (!firstDiffers.empty()) {
        differences.push_back(recorded + " frames, the last one identical, not every one");
    } else if (!differences.empty()) {
        // The frames match but the data set does not: the text says so, and the status is still 1.
        differences.push_back(recorded + identical);
    }
    if (!firstDiffers.empty() && frames != 0) {
        differences.push_back(firstDiffers);
    }
    if (differences.empty()) {
        // The bracketed note tells why only the last frame is vouched for: the recording has no
        // hash line, or the replay's running hash lacked one of its counts.
        return {0, "verified: " + recorded + identical +
                       (everyOne                   ? ""
                        : walk.frameHashes.empty() ? " (the recording holds no hash of every frame)"
                                                   : " (this replay hashed not every frame)")};
    }
    std::string text = "differs: ";
    for (size_t i = 0; i < differences.size(); ++i) {
        text += (i == 0 ? "" : "; ") + differences[i];
    }
    return {1, text};
}
