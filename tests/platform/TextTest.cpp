// Encodings: CP949 both ways, default characters, UTF-8 validity and cuts at character boundaries.
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

const std::string kHangulUtf8 = "\xED\x95\x9C\xEA\xB8\x80 ok"; // "한글 ok"
const std::string kHangulCp949 = "\xC7\xD1\xB1\xDB ok";

TEST(Text, Cp949RoundTrip) {
    EXPECT_EQ(platform::ConvertCodePage(kHangulUtf8, platform::kCodePageUtf8, 949), kHangulCp949);
    EXPECT_EQ(platform::ConvertCodePage(kHangulCp949, 949, platform::kCodePageAnsi), kHangulUtf8);
    EXPECT_EQ(platform::ToUtf16(kHangulCp949, 949), u"\uD55C\uAE00 ok");
    EXPECT_EQ(platform::FromUtf16(u"\uD55C\uAE00 ok"), kHangulUtf8);
}

TEST(Text, UnrepresentableAndInvalidInput) {
    // Thai and an emoji (a surrogate pair) are not in CP949: one default character each.
    EXPECT_EQ(platform::FromUtf16(u"a\u0E01b\U0001F600c", 949, '#'), "a#b#c");
    EXPECT_EQ(platform::FromUtf16(u"x\xD800y", platform::kCodePageUtf8, '?'), "x?y"); // lone surrogate
    EXPECT_EQ(platform::ToUtf16("a\xFF"
                                "b"),
              u"a\uFFFDb");
    EXPECT_EQ(platform::ToUtf16("a\xED\x95"), u"a\uFFFD\uFFFD"); // cut short at the end
}

TEST(Text, Utf8Validity) {
    struct Case {
        std::string text;
        bool valid;
    } const cases[] = {
        {"", true},
        {"plain", true},
        {kHangulUtf8, true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},         // overlong '/'
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xE0\x80", false},         // cut short
        {"\x80", false},             // stray continuation byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(Text, CutsNeverSplitACharacter) {
    const std::string three = "\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4"; // 가나다, 3 bytes each
    struct Case {
        size_t max;
        size_t kept;
    } const cases[] = {{0, 0}, {2, 0}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {8, 6}, {9, 9}, {20, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::CutAtCharBoundary(three, c.max), three.substr(0, c.kept)) << c.max;

    char field[5];
    EXPECT_EQ(platform::CopyToField(field, sizeof field, three), 3u);
    EXPECT_EQ(std::string(field), three.substr(0, 3));
    EXPECT_EQ(platform::CopyToField(field, sizeof field, "abcdefg"), 4u);
    EXPECT_EQ(std::string(field), "abcd");
}

} // namespace

// Text from a server or a medium printed on a terminal: no byte of it may start an escape
// sequence, and ordinary text (Korean included) stays readable.
TEST(Text, ControlCharactersAreEscapedForTheTerminal) {
    struct Case {
        std::string in;
        std::string field;  // as a field
        std::string layout; // as a whole message
    } const cases[] = {
        {"plain 알더 2024", "plain 알더 2024", "plain 알더 2024"},
        {"red\x1b[31mtext", "red\\x1b[31mtext", "red\\x1b[31mtext"},
        {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07", "title\\x1b]0;owned\\x07"},
        {"a\tb\nc\r", "a\\x09b\\x0ac\\x0d", "a\tb\nc\\x0d"},
        {"del\x7f", "del\\x7f", "del\\x7f"},
        {"c1 \xc2\x9b"
         "2J",
         "c1 \\xc2\\x9b2J", "c1 \\xc2\\x9b2J"}, // CSI as a UTF-8 C1 character
        {"raw \x9b"
         "2J",
         "raw \\x9b2J", "raw \\x9b2J"}, // CSI as a lone byte
        {"cut \xea\xb0", "cut \\xea\\xb0", "cut \\xea\\xb0"},
        {std::string("nul\0x", 5), "nul\\x00x", "nul\\x00x"},
        {"back\\slash", "back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::EscapeControls(c.in), c.field) << c.in;
        EXPECT_EQ(platform::EscapeControls(c.in, true), c.layout) << c.in;
    }
}
