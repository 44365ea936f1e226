// report.h: reading the program's closing report in tests.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Checks a whole closing report and pulls out its three numbers. ParseClosingReport splits the
// text with Lines, tests the fixed wording, then the digits, and converts only once both have
// passed, so a caller gets either ok with every value set or the untouched defaults.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

struct ClosingReport {
    bool ok = false; // the four calls' output, exactly in its format
    unsigned long memoryKiB = 0;
    unsigned long frames = 0;
    double rate = 0;
};

// "Memory: %uk\n" "Frames: %u\n" "Frame rate: %6.2f f/s\n" "\nKeys: ...\n", and nothing else.
inline ClosingReport ParseClosingReport(const std::string& out) {
    ClosingReport report;
    const std::vector<std::string> lines = Lines(out);
    // getline gives five lines with or without a final newline, so that is tested apart; the count
    // comes first because back() needs a non-empty string.
    if (lines.size() != 5 || out.back() != '\n' || lines[3] != "" ||
        lines[4] != "Keys: +/- to increase/decrease depth of darkness.") {
        return report;
    }
    const std::string memory = lines[0].substr(0, 8) == "Memory: " ? lines[0].substr(8) : "";
    const std::string frames = lines[1].substr(0, 8) == "Frames: " ? lines[1].substr(8) : "";
    std::string rate;
    if (lines[2].size() >= 12 + 6 + 4 && lines[2].substr(0, 12) == "Frame rate: " &&
        lines[2].substr(lines[2].size() - 4) == " f/s") {
        // "Frame rate:  35.00 f/s" is 22 long, so 22 - 16 = 6 characters are taken: " 35.00".
        rate = lines[2].substr(12, lines[2].size() - 16); // at least six wide, padded on the left
    }
    const size_t digits = rate.find_first_not_of(' ');
    const std::string number = digits == std::string::npos ? "" : rate.substr(digits);
    const size_t point = number.find('.');
    // In "35.00" the point is at 2 and the size is 2 + 3, so exactly two decimals. A label that
    // did not match left an empty string, which fails here.
    if (memory.size() < 2 || memory.back() != 'k' ||
        !AllDigits(memory.substr(0, memory.size() - 1)) || !AllDigits(frames) ||
        point == std::string::npos || !AllDigits(number.substr(0, point)) ||
        number.size() != point + 3 || !AllDigits(number.substr(point + 1))) {
        return report;
    }
    report.ok = true;
    report.memoryKiB = std::strtoul(memory.c_str(), nullptr, 10);
    report.frames = std::strtoul(frames.c_str(), nullptr, 10);
    report.rate = std::strtod(number.c_str(), nullptr);
    return report;
}
