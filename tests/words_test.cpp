// words_test.cpp: a text's words and lines (common/words.h) are those the C++
// streams read, which the data set's and the map's readers used before the
// page's build left the streams out.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/words.h"

namespace {

TEST(Words, AreTheStreamsWordsAndLines) {
    using namespace std::string_literals;
    const std::string texts[] = {
        "",
        "\n",
        "one",
        "one\n",
        "  palette\ttitle\n\nbrick  \r\n",
        "\v\f\r lead and trail \t\n",
        "no end\nof the last line",
        "two\n\nblank\n\n",
        "a\0b c"s,      // a NUL is a byte of a word
        "\xa0word\x85", // bytes above 127 are no white space
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        std::istringstream words(text);
        std::vector<std::string> expected;
        for (std::string word; words >> word;) {
            expected.push_back(word);
        }
        EXPECT_EQ(TextWords(text), expected);
        for (size_t most = 0; most <= expected.size(); ++most) {
            EXPECT_EQ(TextWords(text, most),
                      std::vector<std::string>(expected.begin(),
                                               expected.begin() + static_cast<long>(most)));
        }
        std::istringstream lines(text);
        std::vector<std::string> expectedLines;
        for (std::string line; std::getline(lines, line);) {
            expectedLines.push_back(line);
        }
        EXPECT_EQ(TextLines(text), expectedLines);
    }
}

} // namespace
