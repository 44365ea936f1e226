// case_names.h: the names of parameterised test cases, for the name
// generator of INSTANTIATE_TEST_SUITE_P: the same in every build, and made of
// letters, digits and '_' only, as test names must be.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// A description's words run together: "Up held, then Left" -> "UpHeldThenLeft".
inline std::string CaseName(const std::string& description) {
    std::string name;
    bool wordStart = true;
    for (const char c : description) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return name;
}

// The words ValueName spells these characters with.
inline constexpr std::pair<char, const char*> kSpellings[] = {
    {'-', "minus"},  {'+', "plus"}, {'.', "dot"}, {',', "comma"}, {'#', "hash"},
    {'\'', "quote"}, {'=', "is"},   {'\n', "nl"}, {'\r', "cr"},   {'\t', "tab"},
};

// Command-line arguments in one line, an empty one as '': the text ValueName
// names a case of them by.
inline std::string JoinedArgs(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        line += (line.empty() ? "" : " ") + (arg.empty() ? "''" : arg);
    }
    return line;
}

// A value spelled out: "" -> "empty", " 35" -> "_35", "-1" -> "minus_1",
// "0 48\n" -> "0_48_nl".
inline std::string ValueName(const std::string& value) {
    if (value.empty()) {
        return "empty";
    }
    std::string name;
    const auto separate = [&name] {
        if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    };
    for (const char c : value) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
            continue;
        }
        if (c == ' ') {
            name += '_';
            continue;
        }
        const char* word = nullptr;
        for (const auto& [symbol, spelling] : kSpellings) {
            if (c == symbol) {
                word = spelling;
            }
        }
        separate();
        if (word != nullptr) {
            name += word;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
            name += hex;
        }
        name += '_';
    }
    while (name.size() > 1 && name.back() == '_' && value.back() != ' ') {
        name.pop_back();
    }
    return name;
}

// The generator for cases whose description is their field `what`.
struct NamedByWhat {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return CaseName(info.param.what);
    }
};
