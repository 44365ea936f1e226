// The reading and writing of world.json (world/json_text.h), held to
// nlohmann-json on the same texts: the same texts taken and refused, the same
// members, the same strings written.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "world/json_text.h"

namespace {

using Json = nlohmann::ordered_json;

// "" when ReadJsonObject reads TEXT as nlohmann-json does; else how they differ.
std::string Difference(const std::string& text) {
    // The vector starts empty, so whatever it holds after the call was put there by
    // ReadJsonObject.
    std::vector<JsonMember> members;
    const bool ours = ReadJsonObject(text, &members);
    // With no callback and exceptions off, a text nlohmann-json can't parse comes back as a
    // discarded value instead of a throw.
    const Json json = Json::parse(text, nullptr, false);
    // A well-formed text whose top value is no object, such as [] or 1, counts as refused too,
    // since ReadJsonObject is held to objects alone.
    const bool theirs = !json.is_discarded() && json.is_object();
    if (ours != theirs) {
        return ours ? "taken, nlohmann refuses it" : "refused, nlohmann takes it";
    }
    // Both sides refuse here. The reader must also leave nothing behind, so members read before
    // the bad byte, as in {"a":1,}, may not remain.
    if (!ours) {
        return members.empty() ? "" : "members left after a refusal";
    }
    // The count goes first because the loop below indexes members by position and would run past
    // the end if there were fewer. A repeated key counts once: {"a":"1","b":2,"a":"3"} has two
    // members.
    if (members.size() != json.size()) {
        return "members " + std::to_string(members.size()) + ", nlohmann " +
               std::to_string(json.size());
    }
    size_t k = 0;
    // ordered_json walks its members in order of first insertion, so the k-th of one side belongs
    // to the k-th of the other and a difference in order shows as a wrong key.
    for (const auto& [key, value] : json.items()) {
        const JsonMember& member = members[k++];
        if (member.key != key) {
            return "key '" + member.key + "', nlohmann '" + key + "'";
        }
        // Unsigned means digits without sign, fraction or exponent that fit in 64 bits. So
        // 18446744073709551615 is kWhole, while 18446744073709551616, -12 and 1e5 are kOther,
        // along with literals, arrays and objects.
        const JsonKind kind = value.is_string()            ? JsonKind::kString
                              : value.is_number_unsigned() ? JsonKind::kWhole
                                                           : JsonKind::kOther;
        // The kind is settled before a value is looked at, so get runs only on an unsigned number.
        // For kOther the kind is all that is compared; its contents aren't.
        if (member.kind != kind || (kind == JsonKind::kString && member.text != value) ||
            (kind == JsonKind::kWhole && member.whole != value.get<uint64_t>())) {
            return "member '" + key + "' differs";
        }
    }
    return "";
}

std::string TheirString(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(JsonText, ReadsAsNlohmannDoes) {
    const std::string cases[] = {
        // objects, and other values
        R"({"format": 1, "name": "Cellar", "sha256": "ab"})",
        "{}",
        " { } ",
        "[]",
        "[{}]",
        "\"text\"",
        "1",
        "null",
        "true",
        "",
        " ",
        "{",
        "}",
        R"({"a":{"b":[1,{"c":"d"}],"e":[]},"f":"g"})",
        R"({"a":[[[[[]]]]]})",
        R"({"a":1,})",
        R"({"a":1 "b":2})",
        R"({"a"})",
        R"({"a":})",
        R"({1:2})",
        R"({"a":1}})",
        R"({"a":[1,]})",
        R"({"a":[,1]})",
        R"({"a":[1 2]})",
        R"({"a":{"b":1,}})",
        R"({"a":1]})",
        R"({"a":"1"}{})",
        "{}x",
        "{} ",
        "{}\t\r\n",
        // duplicate keys: the last value at the first place
        R"({"a":"1","b":2,"a":"3"})",
        R"({"a":"1","a":{"x":1}})",
        R"({"a":[],"a":5})",
        // a NUL where a token could begin ends the text
        std::string("{}\0garbage", 10),
        std::string("{\"a\":1}\0", 8),
        std::string("\0{}", 3),
        std::string("{\"a\":\0}", 7),
        std::string("{\"a\0\":1}", 8),
        // the byte order mark
        "\xef\xbb\xbf{}",
        "\xef\xbb{}",
        "\xef{}",
        " \xef\xbb\xbf{}",
        "\xef\xbb\xbf\xef\xbb\xbf{}",
        // literals
        R"({"a":true,"b":false,"c":null})",
        R"({"a":tru})",
        R"({"a":truex})",
        R"({"a":True})",
        R"({"a":nul})",
        R"({"a":falsey})",
        // numbers
        R"({"a":0})",
        R"({"a":-0})",
        R"({"a":01})",
        R"({"a":-})",
        R"({"a":1.})",
        R"({"a":.5})",
        R"({"a":+1})",
        R"({"a":1e5})",
        R"({"a":1E+5})",
        R"({"a":1e-5})",
        R"({"a":1e})",
        R"({"a":1.5e3})",
        R"({"a":-12})",
        R"({"a":18446744073709551615})",
        R"({"a":18446744073709551616})",
        R"({"a":-9223372036854775808})",
        R"({"a":-9223372036854775809})",
        R"({"a":1e308})",
        R"({"a":1e309})",
        R"({"a":-1e309})",
        R"({"a":1.7976931348623157e308})",
        R"({"a":1.7976931348623159e308})",
        R"({"a":1e-400})",
        R"({"a":0x10})",
        R"({"a":1x})",
        R"({"a":00})",
        R"({"a":-01})",
        "{\"a\":1" + std::string(400, '0') + "}",
        "{\"a\":1" + std::string(300, '0') + "}",
        "{\"a\":-1" + std::string(400, '0') + "}",
        // strings: escapes, surrogates, control characters, UTF-8
        R"({"a":"\"\\\/\b\f\n\r\t"})",
        R"({"a":"\u0041\u00e9\u4e2d\uD83D\uDE00"})",
        R"({"a":"\u0000"})",
        R"({"a":"\uD83D"})",
        R"({"a":"\uD83Dx"})",
        R"({"a":"\uD83D\u0041"})",
        R"({"a":"\uDE00"})",
        R"({"a":"\u12"})",
        R"({"a":"\u12G4"})",
        R"({"a":"\x"})",
        R"({"a":"\'"})",
        R"({"a":"\)",
        R"({"a":"abc)",
        R"({"a":"\uDBFF\uDFFF"})",
        "{\"a\":\"\t\"}",
        "{\"a\":\"\x1f\"}",
        "{\"a\":\"\x7f\"}",
        "{\"a\":\"\xc3\xa9\"}",
        "{\"a\":\"\xc3\"}",
        "{\"a\":\"\xc0\x80\"}",
        "{\"a\":\"\xc1\xbf\"}",
        "{\"a\":\"\xe0\x9f\x80\"}",
        "{\"a\":\"\xe0\xa0\x80\"}",
        "{\"a\":\"\xed\x9f\xbf\"}",
        "{\"a\":\"\xed\xa0\x80\"}",
        "{\"a\":\"\xef\xbf\xbf\"}",
        "{\"a\":\"\xf0\x8f\xbf\xbf\"}",
        "{\"a\":\"\xf0\x90\x80\x80\"}",
        "{\"a\":\"\xf4\x8f\xbf\xbf\"}",
        "{\"a\":\"\xf4\x90\x80\x80\"}",
        "{\"a\":\"\xf5\x80\x80\x80\"}",
        "{\"a\":\"\x80\"}",
        "{\"a\":\"\xff\"}",
        "{\"\xc3\xa9\":\"\"}",
        "{\"a\":\"x\"\xc3\xa9}",
        // what world.json holds, and what a damaged one might
        "{\n  \"format\": 1,\n  \"name\": \"A\",\n  \"author\": \"B\",\n  \"description\": "
        "\"C\\nD\",\n  \"raywalk\": \"1.0\",\n  \"sha256\": \"00\"\n}\n",
        R"({"format":"1"})",
        R"({"format":1.0})",
        R"({"format":-1})",
        R"({"name":5})",
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(Difference(text), "") << "the text: " << text;
    }
}

// Every text a byte away from world.json's (each byte changed to one of the
// bytes JSON gives a meaning, dropped, or the text cut there).
TEST(JsonText, ReadsDamagedTextsAsNlohmannDoes) {
    // One text with many kinds of token: the byte order mark, an escape, a surrogate pair, raw
    // UTF-8, a signed fraction with exponent, nesting and literals. Damage at any position then
    // falls inside or beside one of them.
    const std::string good =
        "\xef\xbb\xbf{\"format\": 1, \"name\": \"\\u00e9\\uD83D\\uDE00x\xc3\xa9\","
        " \"n\": [-1.5e3, {\"k\": [true, null]}], \"sha256\": \"ab\"}";
    // The NUL is appended on its own, as the constructor from a literal stops at the first one.
    const std::string bytes =
        std::string("{}[]:,\"\\ -+.0123456789eEtfnulrsabu\x80\xbf\xc3\xed\xf0") +
        std::string(1, '\0');
    int differ = 0;
    // The bound is inclusive so that the last round tests the whole text uncut; the first round
    // gives the empty text.
    for (size_t i = 0; i <= good.size(); ++i) {
        std::vector<std::string> texts = {good.substr(0, i)};
        // At the end of the text there is no byte left to drop or change.
        if (i < good.size()) {
            texts.push_back(good.substr(0, i) + good.substr(i + 1));
            for (const char b : bytes) {
                std::string text = good;
                text[i] = b;
                texts.push_back(text);
            }
        }
        for (const std::string& text : texts) {
            const std::string difference = Difference(text);
            // Each difference is counted but only the first ten are printed, so a broken reader
            // doesn't flood the log. The count is raised only when there is a difference, because
            // && stops before it otherwise.
            if (!difference.empty() && ++differ <= 10) {
                ADD_FAILURE() << difference << ": " << text;
            }
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(JsonText, WritesStringsAsNlohmannDoes) {
    // The broken sequences settle how many replacements are written. The two bytes e0 80 give two,
    // since 80 can't follow e0 and is read again by itself; e0 a0 is merely cut short and gives
    // one.
    const std::string cases[] = {
        "",
        "Cellar",
        "\"quoted\" \\ /",
        "\b\f\n\r\t",
        std::string("\0\x01\x1f\x7f", 4),
        "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80",
        "\xc3",
        "\xc3(",
        "\xe0\x80",
        "\xe0\xa0",
        "\xed\xa0\x80",
        "\xf0\x90\x80",
        "\xf4\x90\x80\x80",
        "\xff\xfe",
        "\x80\x80",
        "a\xc3\xa9\xc3",
        "\xf0\x9f\x98\xc3\xa9",
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(JsonString(text), TheirString(text)) << "the text: " << text;
    }
    // Every string of two bytes, and of three from the bytes that start,
    // continue or break a sequence.
    int differ = 0;
    // The counters are int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    // This makes 65,536 strings.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string text = {static_cast<char>(a), static_cast<char>(b)};
            differ += JsonString(text) != TheirString(text) ? 1 : 0;
        }
    }
    // The values sit on both sides of the UTF-8 limits: after e0 the next byte starts at a0, after
    // ed it stops at 9f, after f0 it starts at 90 and after f4 it stops at 8f. The 21 values in
    // four places make 194,481 strings.
    const uint8_t edges[] = {0x00, 0x22, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0,
                             0xc2, 0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (const uint8_t a : edges) {
        for (const uint8_t b : edges) {
            for (const uint8_t c : edges) {
                for (const uint8_t d : edges) {
                    const std::string text = {static_cast<char>(a), static_cast<char>(b),
                                              static_cast<char>(c), static_cast<char>(d)};
                    differ += JsonString(text) != TheirString(text) ? 1 : 0;
                }
            }
        }
    }
    // The count covers both sets of loops, which keep silent about single strings.
    EXPECT_EQ(differ, 0);
}

// What is written is read back as it was, for text that is UTF-8.
TEST(JsonText, ReadsBackWhatItWrites) {
    // The quote, backslash, tab and NUL must be escaped to be valid JSON, while the accented
    // letter and the emoji exercise UTF-8. The closing NUL shows that length is kept.
    const std::string name = "\"A\" \\ \t caf\xc3\xa9 \xf0\x9f\x98\x80" + std::string(1, '\0');
    std::vector<JsonMember> members;
    // JsonString supplies the quotes around the name, so none are added here.
    ASSERT_TRUE(ReadJsonObject("{\"format\": 1, \"name\": " + JsonString(name) + "}", &members));
    // An absent member is a null pointer, so this has to stop the test before the next line reads
    // through it.
    ASSERT_NE(FindJsonMember(members, "name"), nullptr);
    EXPECT_EQ(FindJsonMember(members, "name")->text, name);
    EXPECT_EQ(FindJsonMember(members, "format")->whole, 1u);
    EXPECT_EQ(FindJsonMember(members, "author"), nullptr);
}

} // namespace
