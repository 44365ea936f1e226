// messages.cpp: what the platform's messages are made of (platform.h): the
// program's name and names made printable.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/platform.h"

// Holds the name that opens the platform's messages and makes text printable byte by byte: control
// bytes become backslash-x hex, while other bytes, UTF-8 letters included, pass unchanged.
const char* programName = "raywalk";

std::string PrintableText(std::string_view text) {
    std::string printable;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Past the end the next byte counts as 0, so a trailing 0xC2 is not taken for the start of
        // a C1 pair.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        const bool c1 = c == 0xC2 && next >= 0x80 && next <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
            char escaped[9];
            if (c1) {
                std::snprintf(escaped, sizeof escaped, "\\x%02x\\x%02x", c, next);
                ++i;
            } else {
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            }
            printable += escaped;
        } else {
            printable += static_cast<char>(c);
        }
    }
    return printable;
}
