// The settings store: exact round trips, damaged files, and readers racing a writer.
#include "platform/SettingsStore.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

using namespace std::string_literals;
const char kKey[] = "Software\\MirevoQRNB\\Updater\\reserved\\";

class Settings : public ::testing::Test {
  protected:
    // The tests share kKey, and the missing-key test needs its file to be absent, so whatever an
    // earlier test stored is removed first.
    void SetUp() override { std::filesystem::remove_all(platform::ConfigFolder()); }
};

TEST_F(Settings, KeyPathsMapToFilesInsideTheConfigFolder) {
    EXPECT_EQ(platform::SettingsKey::FileForKey(kKey),
              platform::ConfigFolder() + "/Software_MirevoQRNB_Updater_reserved.ini");
    // A backslash turns into an underscore in the file name, as the line above shows, so a key
    // that already contains an underscore must get a different name or the two would share one
    // file.
    EXPECT_NE(platform::SettingsKey::FileForKey("a_b"), platform::SettingsKey::FileForKey("a\\b"));
    const std::string escape = platform::SettingsKey::FileForKey("..\\..\\x/../y");
    // The last slash sits right behind the folder's own name, at the index equal to its length, so
    // neither the dots nor the separators in the key add a folder level.
    EXPECT_EQ(escape.rfind('/'), platform::ConfigFolder().size()); // no folder of its own
}

TEST_F(Settings, AwkwardValuesReadBackExactly) {
    // Names and values are chosen to collide with the file's own syntax: separators, headers,
    // comments, escapes, line ends and outer blanks. In BYTES the length 12 covers the eleven
    // written bytes plus the literal's closing NUL, so that value has a NUL inside and another at
    // its end.
    const std::pair<std::string, std::string> values[] = {
        {"UPDATE_SERVER_URL", "127.0.0.1:8080"},
        {"EMPTY", ""},
        {"BLANKS", "  lead and trail \t "},
        {"EQUALS", "a=b==c"},
        {"name = with blanks ", "x"},
        {"[section]", "looks like a header"},
        {"#comment", "; also"},
        {"BACKSLASH", "C:\\Download\\\\x\\"},
        {"ESCAPES", "\\n\\x41 literal"},
        {"LINES", "one\ntwo\r\nthree\r"},
        {"BYTES", std::string("nul\0byte\x01\x7f\xff", 12)},
        {"HANGUL", "\xED\x95\x9C\xEA\xB8\x80"},
    };
    platform::SettingsKey writer;
    ASSERT_TRUE(writer.OpenOrCreate(kKey));
    for (const auto& [name, value] : values)
        ASSERT_TRUE(writer.WriteString(name, value)) << name;
    writer.Close();

    // A second object reads after the writer is closed, so the values have to come from the file
    // and not from the writer's memory.
    platform::SettingsKey reader;
    ASSERT_TRUE(reader.Open(kKey));
    for (const auto& [name, value] : values)
        EXPECT_EQ(reader.ReadString(name), value) << name;
    EXPECT_FALSE(reader.ReadString("ABSENT").has_value());

    ASSERT_TRUE(reader.DeleteValue("EQUALS"));
    EXPECT_FALSE(reader.DeleteValue("EQUALS"));
    // Opening the key once more shows that the deletion reached the file and left the neighbouring
    // values intact.
    platform::SettingsKey again;
    ASSERT_TRUE(again.Open(kKey));
    EXPECT_FALSE(again.ReadString("EQUALS").has_value());
    EXPECT_EQ(again.ReadString("LINES"), "one\ntwo\r\nthree\r");
}

TEST_F(Settings, MissingKeyDoesNotOpenAndDamagedFileGivesWhatParses) {
    platform::SettingsKey key;
    EXPECT_FALSE(key.Open(kKey));
    EXPECT_FALSE(key.WriteString("X", "1"));

    std::filesystem::create_directories(platform::ConfigFolder());
    // The s suffix keeps the text behind the embedded NUL; a plain literal would end there and
    // drop CUT, TRAIL, CRLF and SSL. Incomplete escapes stay as literal text, a CR before the line
    // end is dropped, and the last line counts without a newline.
    platform_test::WriteFile(platform::SettingsKey::FileForKey(kKey),
                             "[broken\nGOOD=1\n\xff\xfe\x00junk\nno separator\n=no name\n"
                             "CUT=\\x4\nTRAIL=abc\\\nCRLF=v\r\nSSL=0"s);
    ASSERT_TRUE(key.Open(kKey));
    EXPECT_EQ(key.ReadString("GOOD"), "1");
    EXPECT_EQ(key.ReadString("CUT"), "\\x4");
    EXPECT_EQ(key.ReadString("TRAIL"), "abc\\");
    EXPECT_EQ(key.ReadString("CRLF"), "v");
    EXPECT_EQ(key.ReadString("SSL"), "0");
    EXPECT_TRUE(key.WriteString("MODE", "m")); // a damaged key can still be written
}

TEST_F(Settings, ConcurrentReaderNeverSeesAHalfWrittenKey) {
    const std::string a(200000, 'a');
    const std::string b(200000, 'b');
    platform::SettingsKey writer;
    ASSERT_TRUE(writer.OpenOrCreate(kKey));
    // BIG is stored before the thread starts, so a failed Open or an absent value in the reader
    // can be counted as torn.
    ASSERT_TRUE(writer.WriteString("BIG", a));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            platform::SettingsKey key;
            if (!key.Open(kKey)) {
                ++torn;
                continue;
            }
            const auto value = key.ReadString("BIG");
            if (!value || (*value != a && *value != b))
                ++torn;
        }
    });
    // Even rounds write b and odd rounds write a, so each write changes the content, starting from
    // the a stored above. A short or mixed value equals neither string.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(writer.WriteString("BIG", i % 2 ? a : b));
    // The reader loops until it sees this flag, so it has to be set before the join or the join
    // would wait forever.
    done.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
