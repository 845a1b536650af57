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
        {.text = "", .valid = true},
        {.text = "plain", .valid = true},
        {.text = kHangulUtf8, .valid = true},
        {.text = "\xF0\x9F\x98\x80", .valid = true},
        {.text = "\xC0\xAF", .valid = false},         // overlong '/'
        {.text = "\xED\xA0\x80", .valid = false},     // surrogate
        {.text = "\xF4\x90\x80\x80", .valid = false}, // past U+10FFFF
        {.text = "\xE0\x80", .valid = false},         // cut short
        {.text = "\x80", .valid = false},             // stray continuation byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::IsValidUtf8(c.text), c.valid) << c.text;
        const std::string mended = platform::ValidUtf8(c.text);
        EXPECT_TRUE(platform::IsValidUtf8(mended)) << c.text;
        EXPECT_EQ(mended == c.text, c.valid) << c.text;
    }
    EXPECT_EQ(platform::ValidUtf8("a\x80"
                                  "b\xEA\xB0\x80"),
              "a\xEF\xBF\xBD"
              "b\xEA\xB0\x80");
}

TEST(Text, CutsNeverSplitACharacter) {
    const std::string three = "\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4"; // 가나다, 3 bytes each
    struct Case {
        size_t max;
        size_t kept;
    } const cases[] = {{.max = 0, .kept = 0}, {.max = 2, .kept = 0}, {.max = 3, .kept = 3},
                       {.max = 4, .kept = 3}, {.max = 5, .kept = 3}, {.max = 6, .kept = 6},
                       {.max = 8, .kept = 6}, {.max = 9, .kept = 9}, {.max = 20, .kept = 9}};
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
        {.in = "plain 알더 2024", .field = "plain 알더 2024", .layout = "plain 알더 2024"},
        {.in = "red\x1b[31mtext", .field = "red\\x1b[31mtext", .layout = "red\\x1b[31mtext"},
        {.in = "title\x1b]0;owned\x07",
         .field = "title\\x1b]0;owned\\x07",
         .layout = "title\\x1b]0;owned\\x07"},
        {.in = "a\tb\nc\r", .field = "a\\x09b\\x0ac\\x0d", .layout = "a\tb\nc\\x0d"},
        {.in = "del\x7f", .field = "del\\x7f", .layout = "del\\x7f"},
        {.in = "c1 \xc2\x9b"
               "2J",
         .field = "c1 \\xc2\\x9b2J",
         .layout = "c1 \\xc2\\x9b2J"}, // CSI as a UTF-8 C1 character
        {.in = "raw \x9b"
               "2J",
         .field = "raw \\x9b2J",
         .layout = "raw \\x9b2J"}, // CSI as a lone byte
        {.in = "cut \xea\xb0", .field = "cut \\xea\\xb0", .layout = "cut \\xea\\xb0"},
        {.in = std::string("nul\0x", 5), .field = "nul\\x00x", .layout = "nul\\x00x"},
        {.in = "back\\slash", .field = "back\\slash", .layout = "back\\slash"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::EscapeControls(c.in), c.field) << c.in;
        EXPECT_EQ(platform::EscapeControls(c.in, true), c.layout) << c.in;
    }
}
