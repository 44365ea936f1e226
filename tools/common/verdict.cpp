// verdict.cpp: a recording's opening and closing lines, and the verdict.
#include "common/verdict.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "common/dataset_hash.h"
#include "common/keyscript.h"
#include "common/sha256.h"
#include "common/version.h"
#include "platform/platform.h"

namespace {

constexpr std::string_view kVersionStart = "# raywalk ";
constexpr std::string_view kVersionEnd = " key script";
constexpr std::string_view kDataSetStart = "# data set SHA-256: ";
constexpr std::string_view kClosingStart = "# end:";
constexpr std::string_view kClosingForm = "'# end: N frames shown, the last one's SHA-256 HEX'";

bool IsHex64(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "# end: N frames shown, the last one's SHA-256 HEX" read into *frames and *hex.
bool ParseClosing(std::string_view text, uint64_t* frames, std::string* hex) {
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
    return IsHex64(text);
}

std::string LineProblem(const KeyScriptComment& comment, const std::string& why) {
    return "line " + std::to_string(comment.line) + ": " + why;
}

// A's and B's first hex digits, four or as many more as tell them apart.
std::string Short(const std::string& a, const std::string& b) {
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
    return std::string("raywalk ") + kRaywalkVersion + " key script, recorded " + date +
           "\ndata set SHA-256: " + dataSet + "\n" + more;
}

std::string RecordingClosingLine(uint64_t frames, const std::string& lastFrame) {
    return "end: " + std::to_string(frames) + " frames shown, the last one's SHA-256 " + lastFrame;
}

std::string DataSetSha256Hex(const std::string& dir) {
    Sha256Digest digest{};
    std::string error;
    return DataSetSha256(dir, &digest, &error) ? Sha256Hex(digest) : "";
}

std::string FrameSha256Hex() {
    static uint8_t rgb[kFrameRgbBytes];
    FrameRgb(rgb);
    return Sha256Hex(Sha256(rgb, sizeof rgb));
}

RecordedWalk ReadRecordedWalk() {
    RecordedWalk walk;
    bool closed = false;
    std::string malformed;
    const auto fault = [&](const std::string& why) {
        if (malformed.empty()) {
            malformed = why;
        }
    };
    for (const KeyScriptComment& comment : KeyScriptComments()) {
        const std::string_view text = comment.text;
        const bool opening = comment.keyLinesBefore == 0;
        if (opening && walk.version.empty() &&
            text.substr(0, kVersionStart.size()) == kVersionStart) {
            const size_t end = text.find(kVersionEnd, kVersionStart.size());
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

Verdict JudgeReplay(const RecordedWalk& walk, const std::string& dataSet, uint64_t frames,
                    const std::string& lastFrame) {
    if (!walk.problem.empty()) {
        return {2, "not checked: " + walk.problem};
    }
    std::vector<std::string> differences;
    if (dataSet != walk.dataSet) {
        differences.push_back("recorded on data set " + Short(walk.dataSet, dataSet) +
                              (dataSet.empty() ? std::string(", this one cannot be read")
                                               : ", this is " + Short(dataSet, walk.dataSet)));
    }
    const bool sameFrames = frames == walk.frames && lastFrame == walk.lastFrame;
    if (walk.version != kRaywalkVersion && (!differences.empty() || !sameFrames)) {
        differences.push_back("recorded with raywalk " + walk.version + ", this is " +
                              kRaywalkVersion);
    }
    const std::string recorded = std::to_string(walk.frames);
    if (frames == 0) {
        differences.push_back("the walk did not start");
    } else if (frames != walk.frames) {
        differences.push_back(recorded + " frames recorded, " + std::to_string(frames) + " shown");
    } else if (lastFrame != walk.lastFrame) {
        differences.push_back(recorded + " frames, the last one differs (recorded " +
                              Short(walk.lastFrame, lastFrame) + ", this is " +
                              Short(lastFrame, walk.lastFrame) + ")");
    } else if (!differences.empty()) {
        differences.push_back(recorded + " frames, the last one identical");
    }
    if (differences.empty()) {
        return {0, "verified: " + recorded + " frames, the last one identical"};
    }
    std::string text = "differs: ";
    for (size_t i = 0; i < differences.size(); ++i) {
        text += (i == 0 ? "" : "; ") + differences[i];
    }
    return {1, text};
}
