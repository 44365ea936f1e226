// json_text.cpp: reading a JSON object's members and writing a JSON string (json_text.h).
#include "world/json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Every reader below shares this pointer and `at`, and moves `at` past what it accepts. ReadObject
// sets both, so only one text can be read at a time, and it must stay alive and unchanged
// meanwhile. After a failure `at` stays where the reader stopped, since the whole reading is given
// up.
const std::string* in; // the text being read
size_t at;             // the next byte of it

// The byte at `at`, or 0 past the end: a NUL ends the text where a token could begin.
uint8_t Byte() {
    // A NUL inside the text looks like the end from here, so callers that must tell the two apart
    // also compare `at` with the size.
    return at < in->size() ? static_cast<uint8_t>((*in)[at]) : 0;
}

void SkipSpace() {
    while (at < in->size() &&
           (Byte() == ' ' || Byte() == '\t' || Byte() == '\n' || Byte() == '\r')) {
        ++at;
    }
}

// The byte ranges of a UTF-8 sequence after its first byte FIRST: *more of
// them, the first in [*low, *high], the rest in [0x80, 0xbf]. False when FIRST
// begins none.
bool Sequence(uint8_t first, int* more, uint8_t* low, uint8_t* high) {
    *low = 0x80;
    *high = 0xbf;
    // 0xc0 and 0xc1 are left out because they could only begin overlong forms. The narrower first
    // ranges do the same for 0xe0 and 0xf0, keep surrogates out after 0xed, and stop 0xf4 at
    // U+10FFFF.
    if (first >= 0xc2 && first <= 0xdf) {
        *more = 1;
    } else if (first >= 0xe0 && first <= 0xef) {
        *more = 2;
        *low = first == 0xe0 ? 0xa0 : 0x80;
        *high = first == 0xed ? 0x9f : 0xbf;
    } else if (first >= 0xf0 && first <= 0xf4) {
        *more = 3;
        *low = first == 0xf0 ? 0x90 : 0x80;
        *high = first == 0xf4 ? 0x8f : 0xbf;
    } else {
        return false;
    }
    return true;
}

// Four hex digits at `at`, into *unit.
bool Hex4(uint32_t* unit) {
    *unit = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = Byte();
        uint32_t digit = 0;
        // Setting bit 0x20 folds A-F onto a-f, so one range test serves both cases.
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            digit = (c | 0x20) - 'a' + 10;
        } else {
            return false;
        }
        if (at >= in->size()) {
            return false;
        }
        *unit = *unit * 16 + digit;
        ++at;
    }
    return true;
}

// Appends CODE in one to four bytes: 0x20ac becomes e2 82 ac. Nothing is checked here; ReadString
// has already refused lone surrogates and joined pairs, so CODE is a character of at most
// U+10FFFF.
void PutUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xc0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xe0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
        out->push_back(static_cast<char>(0xf0 | (code >> 18)));
        out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
}

// The string at `at` (its opening quote), decoded into *out.
bool ReadString(std::string* out) {
    out->clear();
    ++at;
    for (;;) {
        if (at >= in->size()) {
            return false;
        }
        const uint8_t c = Byte();
        ++at;
        if (c == '"') {
            return true;
        }
        // JSON allows control characters in a string only as escapes, so a raw newline or tab
        // fails the reading.
        if (c < 0x20) {
            return false;
        }
        if (c == '\\') {
            const uint8_t e = Byte();
            ++at;
            const char* const escapes = "\"\\/bfnrt";
            const char* const meant = "\"\\/\b\f\n\r\t";
            // The two strings run in parallel: the place of the letter in the first is the place
            // of its meaning in the second. strchr would also find the terminating NUL, hence the
            // test for 0.
            const char* const found = e != 0 ? std::strchr(escapes, e) : nullptr;
            if (found != nullptr) {
                out->push_back(meant[found - escapes]);
                continue;
            }
            uint32_t code = 0;
            // A low surrogate may only follow a high one, so one that comes first is refused.
            if (e != 'u' || !Hex4(&code) || (code >= 0xdc00 && code <= 0xdfff)) {
                return false;
            }
            if (code >= 0xd800 && code <= 0xdbff) {
                uint32_t low = 0;
                // The comma operators step over the backslash and then the u before Hex4 reads the
                // second half. A high surrogate without a low one right behind it fails.
                if (Byte() != '\\' || (++at, Byte() != 'u') || (++at, !Hex4(&low)) ||
                    low < 0xdc00 || low > 0xdfff) {
                    return false;
                }
                // Each half carries ten bits: d83d and de00 give 0x10000 + 0xf400 + 0x200 =
                // 0x1f600.
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            }
            PutUtf8(code, out);
            continue;
        }
        out->push_back(static_cast<char>(c));
        int more = 0;
        uint8_t low = 0;
        uint8_t high = 0;
        if (c < 0x80) {
            continue;
        }
        if (!Sequence(c, &more, &low, &high)) {
            return false;
        }
        // Only the first following byte has a narrowed range; the step of the loop widens it to
        // 0x80..0xbf for the others.
        for (; more > 0; --more, low = 0x80, high = 0xbf) {
            if (at >= in->size() || Byte() < low || Byte() > high) {
                return false;
            }
            out->push_back(static_cast<char>(Byte()));
            ++at;
        }
    }
}

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// One digit or more at `at`, passed over; false when there is none.
bool SkipDigits() {
    if (at >= in->size() || !IsDigit(Byte())) {
        return false;
    }
    while (at < in->size() && IsDigit(Byte())) {
        ++at;
    }
    return true;
}

// The number at `at`: *kind kWhole with *whole, or kOther; false when it is
// no number, or one no double holds.
bool ReadNumber(JsonKind* kind, uint64_t* whole) {
    const size_t start = at;
    const bool minus = Byte() == '-';
    at += minus ? 1 : 0;
    // A leading 0 stands alone. In 01 the number ends after the 0, and ReadObject then refuses the
    // 1, which is neither a comma nor a closing bracket.
    if (Byte() == '0') {
        ++at;
    } else if (!SkipDigits()) {
        return false;
    }
    const size_t digitsEnd = at;
    bool fraction = false;
    if (at < in->size() && Byte() == '.') {
        ++at;
        if (!SkipDigits()) {
            return false;
        }
        fraction = true;
    }
    if (at < in->size() && (Byte() | 0x20) == 'e') {
        ++at;
        if (at < in->size() && (Byte() == '+' || Byte() == '-')) {
            ++at;
        }
        if (!SkipDigits()) {
            return false;
        }
        // An exponent counts as a fraction too, so 1e2 is kOther although its value is whole.
        fraction = true;
    }
    *kind = JsonKind::kOther;
    if (!fraction) {
        // A whole number: one that fits 64 bits (signed when negative) needs no double.
        uint64_t value = 0;
        bool fits = true;
        for (size_t i = start + (minus ? 1 : 0); i < digitsEnd; ++i) {
            const auto digit = static_cast<uint64_t>((*in)[i] - '0');
            // This asks beforehand whether value * 10 + digit still fits. With 1844674407370955161
            // so far, a 5 gives exactly UINT64_MAX and passes, while a 6 lowers the limit by one
            // and fails. Once false, `fits` stays false, and the wrapped value is not used.
            fits = fits && value <= (UINT64_MAX - digit) / 10;
            value = value * 10 + digit;
        }
        if (fits && !minus) {
            *kind = JsonKind::kWhole;
            *whole = value;
            return true;
        }
        // Only negative numbers get here with `fits` set. Down to -2^63 they are accepted as
        // kOther, without a value in *whole.
        if (fits && value <= uint64_t{1} << 63) {
            return true;
        }
    }
    // Fractions, exponents and whole numbers too long for 64 bits are left to strtod: 1e999
    // becomes infinity and is refused, while a 30-digit number is finite and stays kOther.
    const std::string number = in->substr(start, at - start);
    return std::isfinite(std::strtod(number.c_str(), nullptr));
}

// The literal WORD at `at`.
bool ReadLiteral(const char* word) {
    const size_t length = std::strlen(word);
    // Near the end compare sees fewer bytes than `length` and reports a difference, so a cut-off
    // word fails. Letters after a full word, as in truex, are refused by ReadObject.
    if (in->compare(at, length, word) != 0) {
        return false;
    }
    at += length;
    return true;
}

// A member's key at `at` and the colon after it, into *key.
bool ReadKey(std::string* key) {
    SkipSpace();
    if (at >= in->size() || Byte() != '"' || !ReadString(key)) {
        return false;
    }
    SkipSpace();
    if (at >= in->size() || Byte() != ':') {
        return false;
    }
    ++at;
    return true;
}

// Stores a finished member. A repeated key keeps its first place and takes the newest value, so
// {"a":1,"b":2,"a":3} gives a = 3, then b = 2. The text, and for a new key the whole member, is
// moved out; ReadKey and ReadString clear those strings before filling them again.
void Keep(std::vector<JsonMember>* members, JsonMember* member) {
    for (JsonMember& earlier : *members) {
        if (earlier.key == member->key) {
            earlier.kind = member->kind;
            earlier.text = std::move(member->text);
            earlier.whole = member->whole;
            return;
        }
    }
    members->push_back(std::move(*member));
}

} // namespace

namespace {

// Walks the text in one loop without recursion: `open` is the stack of brackets, so nesting depth
// costs heap and not call stack. `value` switches between expecting a value and expecting what may
// follow one. Only members of the outermost object are kept; deeper content is checked and
// dropped.
bool ReadObject(const std::string& text, std::vector<JsonMember>* members) {
    in = &text;
    at = 0;
    if (!text.empty() && Byte() == 0xef) {
        // 0xef can begin no JSON value, so anything but the full three-byte mark is an error.
        if (text.compare(0, 3, "\xef\xbb\xbf") != 0) {
            return false;
        }
        at = 3;
    }
    std::string open;    // the objects and arrays the reading is in: '{' or '['
    JsonMember member;   // of the top object, the one being read
    std::string scratch; // a key or string deeper down
    bool object = false;
    bool value = true; // a value comes next, else what follows one
    for (;;) {
        SkipSpace();
        const uint8_t c = Byte();
        if (value) {
            // True only directly inside the outermost object, where `member` already holds the key
            // of this value.
            const bool top = open.size() == 1 && open[0] == '{';
            JsonKind kind = JsonKind::kOther;
            uint64_t whole = 0;
            std::string* const string = top ? &member.text : &scratch;
            if (c == '{' || c == '[') {
                // Only the outermost value decides this: [{}] is valid JSON but leaves `object`
                // false.
                object = object || (open.empty() && c == '{');
                ++at;
                SkipSpace();
                if (Byte() == (c == '{' ? '}' : ']') && at < in->size()) {
                    ++at;
                } else {
                    // A container that is not empty is kept as it opens, because nothing is stored
                    // when it closes. An empty one falls through to the common Keep below.
                    if (top) {
                        member.kind = JsonKind::kOther;
                        member.text.clear();
                        Keep(members, &member);
                    }
                    open.push_back(static_cast<char>(c));
                    // For an object the first key is read at once, so that the next turn of the
                    // loop again begins at a value. Deeper keys go to `scratch` and leave
                    // member.key alone.
                    if (c == '{' && !ReadKey(open.size() == 1 ? &member.key : &scratch)) {
                        return false;
                    }
                    continue;
                }
            } else if (c == '"' && at < in->size()) {
                if (!ReadString(string)) {
                    return false;
                }
                kind = JsonKind::kString;
            } else if (c == '-' || (IsDigit(c) && at < in->size())) {
                if (!ReadNumber(&kind, &whole)) {
                    return false;
                }
            } else if (!ReadLiteral("true") && !ReadLiteral("false") && !ReadLiteral("null")) {
                return false;
            }
            if (top) {
                member.kind = kind;
                member.whole = whole;
                if (kind != JsonKind::kString) {
                    member.text.clear();
                }
                Keep(members, &member);
            }
            value = false;
            continue;
        }
        // The outermost value is complete. Only spaces, the end or a NUL may follow, and the
        // answer is whether that value was an object.
        if (open.empty()) {
            if (at < in->size() && c != 0) {
                return false;
            }
            return object;
        }
        if (at >= in->size()) {
            return false;
        }
        ++at;
        if (c == ',') {
            value = true;
            // A comma must be followed by another key or value, so a trailing comma fails: in an
            // object here, in an array at the next turn, where ] begins no value.
            if (open.back() == '{' && !ReadKey(open.size() == 1 ? &member.key : &scratch)) {
                return false;
            }
        } else if (c == (open.back() == '{' ? '}' : ']')) {
            open.pop_back();
        } else {
            return false;
        }
    }
}

} // namespace

// On failure MEMBERS is left empty, so members read before the error are not seen. TEXT must not
// be a string held in MEMBERS, which is cleared first.
bool ReadJsonObject(const std::string& text, std::vector<JsonMember>* members) {
    members->clear();
    if (!ReadObject(text, members)) {
        members->clear();
        return false;
    }
    return true;
}

// The pointer leads into MEMBERS and holds only until that vector is changed or destroyed.
const JsonMember* FindJsonMember(const std::vector<JsonMember>& members, const char* key) {
    for (const JsonMember& member : members) {
        if (member.key == key) {
            return &member;
        }
    }
    return nullptr;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            const char* const escapes = "\"\\\b\f\n\r\t";
            const char* const letters = "\"\\bfnrt";
            // Parallel strings as in ReadString, the other way round. A NUL must not match the
            // terminator, so it goes on to the numeric form.
            const char* const found = c != 0 ? std::strchr(escapes, c) : nullptr;
            if (found != nullptr) {
                out += '\\';
                out += letters[found - escapes];
            } else if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A sequence is copied whole, or what of it there is becomes one
        // U+FFFD and the byte that broke it is read again.
        int more = 0;
        uint8_t low = 0;
        uint8_t high = 0;
        size_t end = i + 1;
        bool whole = Sequence(c, &more, &low, &high);
        for (; whole && more > 0; --more, low = 0x80, high = 0xbf, ++end) {
            const auto next = end < text.size() ? static_cast<uint8_t>(text[end]) : 0;
            // The loop steps `end` on even after a failed byte, so it then stands one past the
            // byte that broke the sequence.
            whole = end < text.size() && next >= low && next <= high;
        }
        if (whole) {
            out.append(text, i, end - i);
            i = end;
        } else {
            out += "\xef\xbf\xbd";
            // For e2 82 41 the loop ends with `end` at i + 3, so reading resumes at i + 2 and the
            // 41 is written as A. When the first byte begins no sequence, `end` is still i + 1 and
            // just that byte is skipped.
            i = end > i + 1 ? end - 1 : i + 1;
        }
    }
    return out + "\"";
}
