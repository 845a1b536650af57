// List paths, parsing the server's file lists into the store, the .dat lists and the fetch.
#include "DownloadTestSupport.h"
#include "base/PathRules.h"
#include "download/CCachedCRCChecker.h"
#include "download/FetchFileLists.h"
#include "download/FileListStore.h"
#include "download/ListPath.h"
#include "service/UpdateFacts.h"

#include <gtest/gtest.h>

using namespace download;
using dltest::TempDir;

// Both separators go through one rule. Refused are parent and single-dot steps, a drive colon, a
// doubled leading separator, a trailing separator that leaves no file name, a control character
// and an empty path. A leading separator is optional, and spaces, & and # pass.
TEST(ListPath, RefusesPathsThatLeaveTheFolder) {
    struct Case {
        std::string path;
        bool safe;
    } cases[] = {
        {.path = "/dir/sub/name", .safe = true},
        {.path = "\\dir\\sub\\name.bin", .safe = true},
        {.path = "name", .safe = true},
        {.path = "/a b/c&d#e.bin", .safe = true},
        {.path = "/../x", .safe = false},
        {.path = "/dir/../../x", .safe = false},
        {.path = "\\..\\x", .safe = false},
        {.path = "/C:/Windows/x", .safe = false},
        {.path = "C:\\x", .safe = false},
        {.path = "//server/share", .safe = false},
        {.path = "\\\\server\\x", .safe = false},
        {.path = "/dir/", .safe = false},
        {.path = "/a/./b", .safe = false},
        {.path = "", .safe = false},
        {.path = "/", .safe = false},
        {.path = "/a\x01"
                 "b",
         .safe = false},
        {.path = "/" + std::string(255, 'a'), .safe = true},
        {.path = "/" + std::string(256, 'a'), .safe = false}, // no file system holds a longer name
        {.path = "/" + std::string(128, 'a') + "/" + std::string(129, 'b'), .safe = true},
        {.path = "/" + std::string(128, 'a') + "/" + std::string(130, 'b'), .safe = false},
    };
    // The last rows pin two separate length limits. One name may have 255 characters but not 256.
    // The whole path counts its separators: 1 + 128 + 1 + 129 = 259 passes, and one character more
    // is refused although both of its names are short enough.
    for (const Case& c : cases)
        EXPECT_EQ(base::IsSafeListPath(c.path), c.safe) << c.path;
    // The list path may or may not begin with a separator. The join puts exactly one backslash
    // after the folder either way and turns the forward slashes inside the path into backslashes.
    EXPECT_EQ(JoinVehiclePath("D\\F", "/dir/sub/name"), "D\\F\\dir\\sub\\name");
    EXPECT_EQ(JoinVehiclePath("D\\F", "name"), "D\\F\\name");
    // Record files lie beside the vehicle's folder, not in it: the vehicle name becomes a prefix
    // joined with an underscore. A listed file therefore cannot land on a record by its path below
    // the folder.
    EXPECT_EQ(VehicleRecordPath("D", "F", "crc.dat"), "D\\F_crc.dat");
}

TEST(ListPath, ListStampToFileTime) {
    // A file time counts 100-nanosecond ticks from 1601, so Unix second 0 is already 11644473600
    // seconds in: times 10000000, that is 116444736000000000.
    EXPECT_EQ(FileTimeFromListStamp(0), 116444736000000000ull);
    // Stamps come in seconds, milliseconds or microseconds, and the size of the number decides
    // which. The 13-digit and 16-digit values both drop to 1700000000, so the fraction of a second
    // is lost and the same moment compares equal in each unit.
    EXPECT_EQ(FileTimeFromListStamp(1700000000123ull), FileTimeFromListStamp(1700000000ull));
    EXPECT_EQ(FileTimeFromListStamp(1700000000123456ull), FileTimeFromListStamp(1700000000ull));
    EXPECT_EQ(FileTimeFromListStamp(1700000000ull), (1700000000ull + 11644473600ull) * 10000000ull);
}

// Gives each test its own temporary folder and a local store that parses answers directly. This
// store is separate from the process-wide one that FileLists() returns, which matters in the fetch
// tests below.
class FileListTest : public ::testing::Test {
  protected:
    // The context is filled in before Reset receives it. Files placed under folder (D/F) are the
    // ones a parse finds as already downloaded, while the records appear one level up as
    // D/F_*.dat.
    void SetUp() override {
        context.downloadFolder = dir.Str() + "/D";
        context.vehicleName = "F";
        context.targetRoot = "E:\\";
        context.latestFirmware = "f1";
        context.latestMap = "m1";
        store.Reset(context);
        folder = dir.Str() + "/D/F";
    }
    // The crc and date are pasted in unquoted, so the caller chooses the JSON type: 0 gives a
    // number, while "\"12\"" gives a string. The path is not escaped either, so a backslash in it
    // must be passed doubled to stay valid JSON.
    static std::string Entry(const std::string& path, uint64_t size, const std::string& crc,
                             const std::string& date = "1700000000") {
        return "{\"path\":\"" + path + "\",\"modified_date\":" + date + ",\"size\":" + std::to_string(size) +
               ",\"crc\":" + crc + "}";
    }
    // An empty vector gives {"files":[]}, which the parser takes as no list at all, so a test that
    // wants a successful parse needs at least one entry.
    static std::string List(const std::vector<std::string>& entries) {
        std::string out = "{\"files\":[";
        for (size_t i = 0; i < entries.size(); ++i)
            out += (i ? "," : "") + entries[i];
        return out + "]}";
    }
    TempDir dir;
    FileListContext context;
    FileListStore store;
    std::string folder;
};

// Five entries, one for each decision: matching size and CRC, matching size with a wrong CRC,
// matching size with CRC 0, a file too short, and no file. Only the first and third count as
// present, which leaves three to download.
TEST_F(FileListTest, DecidesWhatNeedsDownloading) {
    // Both texts are 9 bytes long, so the size check passes for each and only the CRC can tell
    // them apart.
    const std::string good = "good data", bad = "bad  data";
    dltest::WriteFile(folder + "/dir/sub/good.bin", good);
    dltest::WriteFile(folder + "/dir/wrongcrc.bin", bad);
    dltest::WriteFile(folder + "/nocrc.bin", "whatever!");
    dltest::WriteFile(folder + "/short.bin", "abc");
    // The second entry announces the CRC of the good text for a file that holds the bad one. The
    // third has CRC 0, which means there is none to compare, so a matching size of 9 is enough.
    const std::string answer = List({
        Entry("/dir/sub/good.bin", good.size(), std::to_string(dltest::Crc(good))),
        Entry("/dir/wrongcrc.bin", bad.size(), std::to_string(dltest::Crc(good))),
        Entry("/nocrc.bin", 9, "0"),
        Entry("/short.bin", 10, "\"12\""),
        Entry("/missing.bin", 100, "\"4294967295\""),
    });
    EXPECT_EQ(store.ParseFileList(answer, kKindMap), 5);
    EXPECT_EQ(store.NeedsDownloadCount(), 3);
    EXPECT_EQ(store.TotalBytes(), 9u + 9 + 9 + 10 + 100);
    EXPECT_EQ(store.PresentBytes(), 18u);
    EXPECT_EQ(store.PresentCount(), 2);
    // A file to be fetched counts with its full announced size, even if part of it is on disk: 9 +
    // 10 + 100 = 119. With the 18 bytes present this gives the total of 137.
    EXPECT_EQ(store.DownloadBytes(), 119u);
    EXPECT_EQ(store.PartialBytes(), 9u + 3); // wrong CRC and short file
    EXPECT_EQ(store.At(4)->crc, 4294967295u);
    EXPECT_EQ(store.At(3)->crc, 12u);
    EXPECT_EQ(store.At(0)->modifiedTime, FileTimeFromListStamp(1700000000));
    // The record names the entries in list order, whether or not they need downloading, with
    // backslashes, one per line and no line break after the last.
    EXPECT_EQ(dltest::ReadFile(dir.Str() + "/D/F_FileListMap.dat"),
              "\\dir\\sub\\good.bin\n\\dir\\wrongcrc.bin\n\\nocrc.bin\n\\short.bin\n\\missing.bin");
    EXPECT_EQ(dltest::ReadFile(dir.Str() + "/D/F_FileListFirmware.dat"), "");
    // The set to delete does not hold one path per entry: five entries were parsed and it has
    // seven. The one checked next is built from the context's targetRoot.
    EXPECT_EQ(store.m_setSDcardPathDel.size(), 7u);
    EXPECT_EQ(store.m_setSDcardPathDel.count("E:\\VRANO_Navi.apk"), 1u);
}

// An entry whose path or size cannot be stored stays in the list, refused: it is never fetched or
// touched on disk, and it keeps the update from counting as complete. Sizes are plain numbers.
TEST_F(FileListTest, RefusesBadEntriesAndKeepsThemAsFailures) {
    struct Case {
        std::string entry;
        bool refused;
    } const cases[] = {
        {.entry = Entry("/../outside.bin", 1, "1"), .refused = true},
        {.entry = Entry("/C:/x.bin", 1, "1"), .refused = true},
        {.entry = Entry("//abs/x.bin", 1, "1"), .refused = true},
        {.entry = Entry("/" + std::string(259, 'a'), 1, "1"), .refused = true},
        {.entry = Entry("/" + std::string(256, 'n'), 1, "1"), .refused = true},
        {.entry = Entry("/huge.bin", 4294967296ull, "1"), .refused = true},
        {.entry = R"({"path":"/neg.bin","modified_date":1,"size":-5,"crc":1})", .refused = true},
        {.entry = R"({"path":"/negtext.bin","modified_date":1,"size":"-5","crc":1})", .refused = true},
        {.entry = R"({"path":"/junk.bin","modified_date":1,"size":"12abc","crc":1})", .refused = true},
        {.entry = R"({"path":"/wrap.bin","modified_date":1,"size":"18446744073709551617","crc":1})",
         .refused = true},
        {.entry = R"({"path":"/frac.bin","modified_date":1,"size":1.5,"crc":1})", .refused = true},
        {.entry = R"({"path":"/obj.bin","modified_date":1,"size":{},"crc":1})", .refused = true},
        // A member missing or null, or a CRC or date that is no number read whole: the file
        // would be deleted by a clearing and never copied back.
        {.entry = R"({"path":"/nosize.bin","modified_date":1,"crc":1})", .refused = true},
        {.entry = R"({"path":"/nocrc.bin","modified_date":1,"size":1})", .refused = true},
        {.entry = R"({"path":"/nulldate.bin","modified_date":null,"size":1,"crc":1})", .refused = true},
        {.entry = R"({"path":"/nullcrc.bin","modified_date":1,"size":1,"crc":null})", .refused = true},
        {.entry = R"({"modified_date":1,"size":1,"crc":1})", .refused = true},
        {.entry = R"("/notanobject.bin")", .refused = true},
        {.entry = Entry("/crcjunk.bin", 1, "\"12abc\""), .refused = true},
        {.entry = Entry("/crcempty.bin", 1, "\"\""), .refused = true},
        {.entry = Entry("/crcplus.bin", 1, "\"+12\""), .refused = true},
        {.entry = Entry("/crcwide.bin", 1, "4294967296"), .refused = true},
        {.entry = Entry("/crcwidetext.bin", 1, "\"4294967296\""), .refused = true},
        {.entry = Entry("/crclow.bin", 1, "-2147483649"), .refused = true},
        {.entry = Entry("/crcfrac.bin", 1, "1.5"), .refused = true},
        {.entry = Entry("/datetext.bin", 1, "1", "\"17x\""), .refused = true},
        {.entry = Entry("/dateneg.bin", 1, "1", "-1"), .refused = true},
        {.entry = Entry("/max.bin", 4294967295ull, "1"), .refused = false},
        {.entry = R"({"path":"/text.bin","modified_date":1,"size":"70000","crc":1})", .refused = false},
        {.entry = Entry("/ok.bin", 1, "1"), .refused = false},
    };
    // All cases go into one answer, which also shows that a bad entry does not stop the ones after
    // it. The paths must stay distinct, since a repeated entry would be merged and shift the
    // store's indexes away from the table's.
    std::vector<std::string> entries;
    for (const Case& c : cases)
        entries.push_back(c.entry);
    // The returned count includes refused entries, so it equals the table's 30 rows. The limits
    // are tested from both sides: a size of 4294967295 is accepted and 4294967296 refused. The
    // size 18446744073709551617 is 2^64 + 1 and would pass as 1 if the conversion wrapped.
    ASSERT_EQ(store.ParseFileList(List(entries), kKindFirmware), static_cast<int>(std::size(cases)));
    // This count and the fixed indexes 16 and 28 below follow the table's order, so adding or
    // moving a row means adjusting them.
    EXPECT_EQ(store.RefusedCount(), 27);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FileEntry& e = *store.At(static_cast<int>(i));
        SCOPED_TRACE(cases[i].entry.substr(0, 60));
        EXPECT_EQ(e.refused != 0, cases[i].refused);
        EXPECT_TRUE(e.needsDownload);
        // A refused entry keeps no size, so it adds nothing to the byte sums while still counting
        // as a file that is needed.
        if (e.refused) {
            EXPECT_EQ(e.size, 0u);
        }
    }
    EXPECT_EQ(store.At(28)->size, 70000u);
    EXPECT_STREQ(store.At(16)->path, "#17"); // an entry without a path is named by its place
    // Only what can be stored names a file of the set (the version check deletes by these lists).
    EXPECT_EQ(dltest::ReadFile(dir.Str() + "/D/F_FileListFirmware.dat"), "\\max.bin\n\\text.bin\n\\ok.bin");
    // Joined to D/F, the first case's path would have come out here, one level above the vehicle's
    // folder.
    EXPECT_FALSE(dltest::Exists(dir.Str() + "/D/outside.bin"));
}

// A CRC is a 32-bit value, unsigned or signed (as some publishers write it), a number or a string.
TEST(ListAnswer, ReadsSignedAndUnsignedCrcs) {
    struct Case {
        std::string crc;
        uint32_t value;
    } const cases[] = {
        {.crc = "0", .value = 0},
        {.crc = "3488442666", .value = 3488442666u},
        {.crc = "\"3488442666\"", .value = 3488442666u},
        {.crc = "\"-806524630\"", .value = 3488442666u},
        {.crc = "-806524630", .value = 3488442666u},
        {.crc = "\"-2147483648\"", .value = 0x80000000u},
        {.crc = "\"4294967295\"", .value = 0xFFFFFFFFu},
        {.crc = "\"-1\"", .value = 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        const auto files =
            ReadListAnswer(R"({"files":[{"path":"/a","modified_date":1,"size":1,"crc":)" + c.crc + "}]}");
        // The result is empty when the answer is no list, so this must hold before it is
        // dereferenced. A bad single entry shows up in its fault instead, which is null for a good
        // one.
        ASSERT_TRUE(files) << c.crc;
        EXPECT_EQ((*files)[0].fault, nullptr) << c.crc;
        EXPECT_EQ((*files)[0].crc, c.value) << c.crc;
    }
}

// Map and firmware go to one FAT medium: a name listed twice the same way counts once; two entries
// that FAT takes for one file (letter case, separators) cannot both be there, so the later fails.
TEST_F(FileListTest, NamesTheMediumTakesForOneFile) {
    // Five entries leave three. The second and third repeat the first once separators are made
    // equal, and are dropped. The one with another letter case is kept but refused, and so is the
    // last, which has the same name but a different size.
    ASSERT_EQ(store.ParseFileList(List({Entry("/NAVI/Case.bin", 1, "1"), Entry("/NAVI/Case.bin", 1, "1"),
                                        Entry("\\\\NAVI\\\\Case.bin", 1, "1"),
                                        Entry("/NAVI/case.bin", 1, "1"), Entry("/NAVI/Case.bin", 2, "1")}),
                                  kKindMap),
              3);
    // A second parse adds to the store and returns the running total, 3 + 2 = 5, not its own two.
    // Names are compared across both kinds, so the firmware entry clashes with the map's first
    // one.
    EXPECT_EQ(
        store.ParseFileList(List({Entry("/navi/CASE.BIN", 1, "1"), Entry("/fw.bin", 1, "1")}), kKindFirmware),
        5);
    EXPECT_EQ(store.RefusedCount(), 3);
    EXPECT_FALSE(store.At(0)->refused);
    EXPECT_TRUE(store.At(1)->refused);
    EXPECT_STREQ(store.At(1)->path, "/NAVI/case.bin");
    EXPECT_TRUE(store.At(2)->refused);
    EXPECT_TRUE(store.At(3)->refused);
    EXPECT_FALSE(store.At(4)->refused);
    // Only the two accepted entries count, 1 byte each.
    EXPECT_EQ(store.TotalBytes(), 2u);
}

// An answer that is no list is a failure (−1), never an empty update, and it changes nothing.
TEST_F(FileListTest, AnUnreadableAnswerIsNoListAndChangesNothing) {
    // An older record is put in place first, so the last check can tell an untouched file from one
    // that was overwritten or emptied.
    dltest::WriteFile(dir.Str() + "/D/F_FileListMap.dat", "\\old");
    // The brackets balance, so this is well-formed JSON. A single element of the wrong type only
    // gets refused by itself, as in the test above, but nesting 5000 deep fails the whole answer.
    const std::string deep = "{\"files\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    std::string tooMany = "{\"files\":[";
    // The <= makes one entry more than the limit. They are all identical and would merge into one,
    // so the limit has to apply to the entries as sent, not to those left after merging.
    for (unsigned i = 0; i <= kMaxListEntries; ++i)
        tooMany += (i ? ",{" : "{") + std::string(R"("path":"/a","modified_date":0,"size":0,"crc":0})");
    tooMany += "]}";
    for (const std::string& answer :
         {std::string("not json"), std::string("[1,2]"), std::string("{\"files\":[]}"),
          std::string("{\"other\":1}"), std::string("{\"files\":{}}"), std::string(""),
          std::string("<html><body>Maintenance</body></html>"), List({Entry("/m.bin", 1, "1")}).substr(0, 30),
          deep, tooMany})
        EXPECT_EQ(store.ParseFileList(answer, kKindMap), -1) << answer.substr(0, 40);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(dltest::ReadFile(dir.Str() + "/D/F_FileListMap.dat"), "\\old");
}

// Line ends of both styles are stripped. The 1024-character line ends the reading, so \c after it
// is lost, yet the call still returns true with the lines before it. Only the file that cannot be
// opened gives false.
TEST_F(FileListTest, ReadListFileStopsAtOverlongLine) {
    dltest::WriteFile(dir / "list.dat", "\\a\r\n\\b\n" + std::string(1024, 'x') + "\n\\c");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadListFile(dir / "list.dat", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"\\a", "\\b"}));
    EXPECT_FALSE(ReadListFile(dir / "none.dat", lines));
}

// The fetch with a scripted list call.
namespace {
std::vector<std::string> g_answers; // consumed in order; "" is an empty answer
int g_calls = 0;
int g_waits = 0;
// Ignores its arguments, so answers are matched to requests purely by order: the map list's tries
// come first, then the firmware's. Once the script runs out it returns an empty answer, which the
// fetch sees as a failed try.
std::string ScriptedCall(int, const std::string&, const std::string&) {
    ++g_calls;
    if (g_answers.empty())
        return {};
    std::string a = g_answers.front();
    g_answers.erase(g_answers.begin());
    return a;
}
// Counts the pauses between tries instead of sleeping, so the retry tests run at once.
void NoWait(int) {
    ++g_waits;
}
} // namespace

class FetchTest : public FileListTest {
  protected:
    // The hooks and counters are global, so they are set anew for each test. g_answers is not
    // cleared here: each test assigns the whole script itself.
    void SetUp() override {
        FileListTest::SetUp();
        SetFileListCall(&ScriptedCall);
        SetFetchWait(&NoWait);
        dltest::MessageLog::Install();
        g_calls = g_waits = 0;
    }
    // Takes the scripted functions out again, so that tests without this fixture do not run into
    // them.
    void TearDown() override {
        SetFileListCall(nullptr);
        SetFetchWait(nullptr);
    }
};

TEST_F(FetchTest, RetriesThreeTimesThenFails) {
    // The map list arrives on its third and last try; the firmware list uses up all three. That
    // makes 3 + 3 calls and 2 + 3 waits.
    g_answers = {"", "", List({Entry("/m.bin", 1, "1")}), "", "", ""};
    FileListTotals totals;
    EXPECT_EQ(FetchFileListsFor(context, "7", "tok", &totals), -1);
    EXPECT_EQ(g_calls, 6);
    EXPECT_EQ(g_waits, 5); // a wait after every empty answer, also the third
    const auto messages = dltest::MessageLog::Take();
    // The two failed map tries leave no message, because the third succeeded. Only a list that is
    // given up on is reported.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("FIRMWARE LIST JSON", 0), 0u);
    // The map parse wrote both lists; the firmware one stays empty.
    EXPECT_EQ(dltest::ReadFile(dir.Str() + "/D/F_FileListMap.dat"), "\\m.bin");
    EXPECT_EQ(dltest::ReadFile(dir.Str() + "/D/F_FileListFirmware.dat"), "");
    const std::string dump = dltest::ReadFile(dir.Str() + "/D/F_FileListMap_HttpResponse.json");
    // The raw answer is saved behind a header line naming the file itself. Its path mixes
    // separators because the test's folder uses forward slashes and the record name is joined with
    // a backslash.
    EXPECT_EQ(dump.rfind(">>  filename:  " + dir.Str() + "/D\\F_FileListMap_HttpResponse.json,  len:  ", 0),
              0u)
        << dump;
}

// A 200 answer that holds no list (a proxy's page, a cut-off list) is retried like an empty one
// and then fails the fetch with the message: it never counts as a list of nothing.
TEST_F(FetchTest, UnreadableListsAreRetriedThenFail) {
    const std::string good = List({Entry("/m.bin", 1, "1")});
    // The script has the same shape as in the test above: two bad map answers, a good one, then
    // three bad firmware answers. The last, {}, is valid JSON but has no files member. The totals
    // pointer may be null.
    g_answers = {"<html>proxy</html>",
                 good.substr(0, good.size() / 2),
                 good,
                 "<html>proxy</html>",
                 "{\"files\":[[[[",
                 "{}"};
    EXPECT_EQ(FetchFileListsFor(context, "7", "tok", nullptr), -1);
    EXPECT_EQ(g_calls, 6);
    EXPECT_EQ(g_waits, 5);
    const auto messages = dltest::MessageLog::Take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("FIRMWARE LIST JSON", 0), 0u);
    // A failed fetch does not roll back: the map entries parsed before the firmware list failed
    // stay in the process's store.
    EXPECT_EQ(FileLists().Count(), 1); // the map list's one entry, nothing from the pages
}

TEST_F(FetchTest, NothingToDownloadWhenAllPresent) {
    dltest::WriteFile(folder + "/m.bin", "123456789");
    dltest::WriteFile(folder + "/fw/f.bin", "abc");
    // 0xCBF43926 is the well-known CRC-32 of the text 123456789, so this entry checks the
    // algorithm without relying on the test helper's own CRC function.
    g_answers = {List({Entry("/m.bin", 9, std::to_string(0xCBF43926u))}),
                 List({Entry("/fw/f.bin", 3, std::to_string(dltest::Crc("abc")))})};
    FileListTotals totals;
    EXPECT_EQ(FetchFileListsFor(context, "7", "tok", &totals), 0);
    EXPECT_EQ(totals.entryCount, 2);
    EXPECT_EQ(totals.needDownloadCount, 0);
    EXPECT_EQ(totals.totalBytes, 12u);
    // The start time is noted even when there turns out to be nothing to download.
    EXPECT_FALSE(service::Facts().updateStartTime.empty());
    EXPECT_EQ(store.Count(), 0); // the fetch fills the process's store, not this one
    EXPECT_EQ(FileLists().Count(), 2);
    // Checking the map file left its CRC in the cache under its own kind; the firmware file is not
    // counted there.
    EXPECT_EQ(CrcCache().Count(kKindMap), 1u);
}
