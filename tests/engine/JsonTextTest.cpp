/*
 * Feeds valid and malformed byte strings to IsUtf8, then through DumpJson and back through the
 * parser. The same text is used as a value, an object key and an array element, since a bad byte
 * could break the dump in any of those places.
 */
#include "engine/JsonText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Json;

struct Utf8Case {
    const char* name;
    std::string text;
    bool valid;
};

const Utf8Case kUtf8Cases[] = {
    {"ascii", "plain", true},
    {"empty", "", true},
    {"nul", std::string("a\0b", 3), true},
    {"two bytes", "\xd0\xa0", true},
    {"three bytes", "\xe2\x9c\x93", true},
    {"four bytes", "\xf0\x9f\x8f\xb0", true},
    {"last code point", "\xf4\x8f\xbf\xbf", true},
    {"latin-1 byte", "caf\xe9", false},
    {"lone continuation", "\x80", false},
    {"ff", "\xff", false},
    {"overlong slash", "\xc0\xaf", false},
    {"overlong three", "\xe0\x80\xaf", false},
    {"overlong four", "\xf0\x80\x80\xaf", false},
    {"surrogate", "\xed\xa0\x80", false},
    {"past U+10FFFF", "\xf4\x90\x80\x80", false},
    {"cut short", "ok\xe2\x82", false},
    {"bad continuation", "\xe2\x28\xa1", false},
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

// Whatever the bytes, a dump is UTF-8 text that parses back, in keys as in values; valid text
// comes back unchanged.
TEST_P(Utf8Test, DumpAlwaysGivesTextThatParses) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(engine::IsUtf8(c.text), c.valid);
    const Json j{{"value", c.text}, {c.text, Json::array({c.text})}};
    std::string text;
    // A throw ends the test here, as there would be no text left to parse.
    ASSERT_NO_THROW(text = engine::DumpJson(j));
    EXPECT_TRUE(engine::IsUtf8(text));
    const Json back = Json::parse(text);
    // Malformed input can't come back unchanged, so the value must instead contain the replacement
    // character U+FFFD, whose UTF-8 bytes are EF BF BD.
    if (c.valid)
        EXPECT_EQ(back["value"], c.text);
    else
        EXPECT_NE(back["value"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8Test, ::testing::ValuesIn(kUtf8Cases), [](const auto& info) {
    std::string name = info.param.name;
    for (auto& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
