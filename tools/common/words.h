// words.h: a text's words and lines as the C++ streams read them (`>>` a
// word, std::getline a line), for the code the page shares: its build carries
// no streams, whose locales are most of a WebAssembly's library code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The words of `text` separated by white space (space, \t, \n, \v, \f, \r, as
// isspace in the C locale), at most `most` of them.
inline std::vector<std::string> TextWords(std::string_view text, size_t most = SIZE_MAX) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    std::vector<std::string> words;
    size_t at = text.find_first_not_of(kSpace);
    while (at != std::string_view::npos && words.size() < most) {
        const size_t end = text.find_first_of(kSpace, at);
        words.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        at = end == std::string_view::npos ? end : text.find_first_not_of(kSpace, end);
    }
    return words;
}

// The lines of `text` without their '\n', as std::getline gives them: a last
// line with no '\n' after it is a line, the end after a '\n' is none.
inline std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(at));
            break;
        }
        lines.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}
