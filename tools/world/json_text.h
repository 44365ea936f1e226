// json_text.h: the JSON of world.json. Owns reading a JSON text (RFC 8259:
// UTF-8, an optional byte order mark before it, nothing after it but a NUL
// and what follows that, numbers no double can hold refused) down to the
// members of the object it is, and writing a string as JSON (bytes that are
// no UTF-8 each become U+FFFD, as a reader would take them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class JsonKind : uint8_t {
    kOther,  // an object, an array, a literal, a negative or fractional number
    kString, // its text in `text`, UTF-8
    kWhole,  // a whole number from 0 that fits 64 bits, in `whole`
};

struct JsonMember {
    std::string key;
    JsonKind kind = JsonKind::kOther;
    std::string text;
    uint64_t whole = 0;
};

// The members of the object TEXT holds, in the order first given, each key
// once (with the value it was given last). False when TEXT is no JSON, or
// JSON of another value than an object.
bool ReadJsonObject(const std::string& text, std::vector<JsonMember>* members);

// The member KEY of MEMBERS; nullptr when there is none.
const JsonMember* FindJsonMember(const std::vector<JsonMember>& members, const char* key);

// TEXT as a JSON string, in its quotes.
std::string JsonString(const std::string& text);
