// The medium's version records: writing and deleting them, reading them back with every rule, and
// bad inputs (short, long, junk, not JSON).
#include "MediaTestSupport.h"
#include "media/ChosenDrives.h"
#include "media/MediaRecordReader.h"
#include "media/MediaRecords.h"
#include "media/MediumRecordsRead.h"
#include "service/UpdateFacts.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace mediatest;

namespace {

// Checks how the two version records and the map version file are written, deleted and parsed on a
// medium. The tests plant files through host paths under the folder standing for drive E:, then
// call the media functions with program paths such as E:\swversion\swversion.info. What the
// parsers find lands in the shared media::RecordsRead(), which successive reads inside one test
// overwrite or keep, so the order of reads in a test matters. The version to write comes from
// service::Facts() or from an explicit argument, and Seams() stands in for the catalogue matcher.
const char* const kUnknown = "알 수 없음.";

class RecordsTest : public MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        m_card = DeclareCard('E', "card");
    }
    fs::path Card() const { return m_card; }
    // Replaces swversion.info with the given text and parses it at once. sdversion.info is passed
    // along but not touched, so the calling test decides whether a card version exists. A test
    // that doesn't care about the matcher's answer leaves selected null.
    bool ReadRecord(const std::string& swLine, bool* selected = nullptr) {
        WriteFile(Card() / "swversion/swversion.info", swLine);
        return media::ReadFirmwareRecord("E:\\swversion\\swversion.info", "E:\\swversion\\sdversion.info",
                                         selected);
    }
    fs::path m_card;
};

TEST_F(RecordsTest, RootsShorterThanThreeCharactersAreRefusedAndTouchNothing) {
    // The old record and the different new version make a stray write show up as NEW and a stray
    // delete as a missing file.
    WriteFile(Card() / "swversion/swversion.info", "OLD");
    service::Facts().firmwareVersion = "NEW";
    for (const char* root : {"", "E", "E:"}) {
        EXPECT_FALSE(media::WriteMediaVersionRecords(root)) << root;
        EXPECT_FALSE(media::DeleteMediaVersionRecords(root)) << root;
    }
    EXPECT_EQ(ReadFile(Card() / "swversion/swversion.info"), "OLD");
}

TEST_F(RecordsTest, WriteStoresTheLatestFirmwareInBothRecordsWithoutLineEnd) {
    service::Facts().firmwareVersion = "ALDER.01.02.03.04.STD";
    // With no second argument the version is taken from service::Facts().firmwareVersion.
    ASSERT_TRUE(media::WriteMediaVersionRecords("E:\\"));
    EXPECT_EQ(ReadFile(Card() / "swversion/swversion.info"), "ALDER.01.02.03.04.STD");
    EXPECT_EQ(ReadFile(Card() / "swversion/sdversion.info"), "ALDER.01.02.03.04.STD");
    // Written again, the records are replaced, not appended to.
    service::Facts().firmwareVersion = "한글.1.2.3.4.표준";
    ASSERT_TRUE(media::WriteMediaVersionRecords("E:\\"));
    // Both versions are 21 bytes long in UTF-8, so an appended record would hold 42 bytes and fail
    // the comparison.
    EXPECT_EQ(ReadFile(Card() / "swversion/swversion.info"), "한글.1.2.3.4.표준");
}

// A run killed while it wrote the records left them under temporary names: the next write removes
// those of writers that are gone, and leaves a living writer's alone.
TEST_F(RecordsTest, WriteRemovesTheTemporariesOfAKilledRun) {
    // The child exists only to supply a process id that was real and is now unused. It leaves
    // through _exit so that it runs none of the test program's exit handlers.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    // The child must be reaped before its id is used: until then it remains as a zombie, and its
    // id still counts as an existing process.
    waitpid(gone, nullptr, 0);
    const std::string dead = "swversion.info.tmp-" + std::to_string(gone) + "-0";
    // The parent process is running for as long as this test waits on nothing from it, and it
    // isn't the writer itself, so its id stands for another living writer. The name is the
    // record's, then .tmp-, the process id and a counter.
    const std::string living = "sdversion.info.tmp-" + std::to_string(getppid()) + "-0";
    WriteFile(Card() / "swversion" / dead, "half");
    WriteFile(Card() / "swversion" / living, "busy");
    service::Facts().firmwareVersion = "ALDER.01.02.03.04.STD";
    ASSERT_TRUE(media::WriteMediaVersionRecords("E:\\"));
    EXPECT_FALSE(fs::exists(Card() / "swversion" / dead));
    EXPECT_TRUE(fs::exists(Card() / "swversion" / living));
    // The other writer's temporary belongs to this same record, yet it doesn't keep the record
    // from being written.
    EXPECT_EQ(ReadFile(Card() / "swversion/sdversion.info"), "ALDER.01.02.03.04.STD");
}

TEST_F(RecordsTest, ARootWithoutTrailingSeparatorGetsOne) {
    fs::create_directories(Card() / "sub");
    ASSERT_TRUE(media::WriteMediaVersionRecords("E:\\sub", "BIRCH.1"));
    // The record lies in sub/swversion; without the added separator the two names would run
    // together as subswversion.
    EXPECT_EQ(ReadFile(Card() / "sub/swversion/sdversion.info"), "BIRCH.1");
    ASSERT_TRUE(media::DeleteMediaVersionRecords("E:\\sub"));
    // Deleting both records left the folder empty, so it went too, while sub itself isn't part of
    // the check.
    EXPECT_FALSE(fs::exists(Card() / "sub/swversion"));
}

TEST_F(RecordsTest, WriteFailsWhenARecordCannotBeCreated) {
    fs::create_directories(Card() / "swversion/swversion.info"); // a folder where the file goes
    // The check depends on the order of writing: swversion.info comes first, and its failure ends
    // the call with false.
    EXPECT_FALSE(media::WriteMediaVersionRecords("E:\\", "ALDER.1"));
    EXPECT_FALSE(fs::exists(Card() / "swversion/sdversion.info")); // the second is not attempted
}

TEST_F(RecordsTest, DeleteRemovesBothRecordsAndKeepsAFolderThatHoldsMore) {
    WriteFile(Card() / "swversion/swversion.info", "A");
    WriteFile(Card() / "swversion/sdversion.info", "A");
    // A file that isn't a record makes the folder non-empty, which must keep the folder in place
    // without turning the delete into a failure.
    WriteFile(Card() / "swversion/keep.txt", "mine");
    EXPECT_TRUE(media::DeleteMediaVersionRecords("E:\\"));
    EXPECT_FALSE(fs::exists(Card() / "swversion/swversion.info"));
    EXPECT_FALSE(fs::exists(Card() / "swversion/sdversion.info"));
    EXPECT_TRUE(fs::exists(Card() / "swversion/keep.txt"));
    // With the last foreign file gone, the second delete finds no records but still removes the
    // empty folder.
    fs::remove(Card() / "swversion/keep.txt");
    EXPECT_TRUE(media::DeleteMediaVersionRecords("E:\\")); // missing files are no error
    EXPECT_FALSE(fs::exists(Card() / "swversion"));
}

// One content of swversion.info and what RecordsRead() must hold after it is parsed. The version
// is compared separately because the model rule changes the codes but not the version text.
struct RecordCase {
    const char* name;
    std::string line;
    std::string model;
    std::string submodel;
    std::string version;
};

TEST_F(RecordsTest, FirmwareRecordFieldsAndRules) {
    // This line is 18 + 400 = 418 bytes, longer than both the raw text limit of 199 bytes and the
    // version limit of 49.
    const std::string longLine = "ALDER.1.2.3.4.STD." + std::string(400, 'x');
    std::string korean;
    // Each syllable takes 3 bytes, so a cut can fall inside one. The version limit of 49 bytes
    // would leave 16 syllables and one stray byte; the expected result is 48 bytes, ending on a
    // whole syllable. The model likewise comes out as 30 bytes, ten syllables.
    for (int i = 0; i < 20; ++i)
        korean += "가"; // 60 bytes
    // The first dot-separated field is the model and the sixth the submodel, so ALDER.1.2 has no
    // submodel and a seventh field is ignored. JQNT with STD_H becomes JQ with STD_M, but JQNT
    // with STD_X stays as it is. The text ends at the first CR, LF or zero byte: the binary case
    // keeps its 13 bytes before the zero and drops "tail". Bytes that aren't valid UTF-8 pass
    // through unchanged.
    const RecordCase cases[] = {
        {.name = "plain",
         .line = "ALDER.01.02.03.04.STD",
         .model = "ALDER",
         .submodel = "STD",
         .version = "ALDER.01.02.03.04.STD"},
        {.name = "model rule",
         .line = "JQNT.1.2.3.4.STD_H",
         .model = "JQ",
         .submodel = "STD_M",
         .version = "JQNT.1.2.3.4.STD_H"},
        {.name = "rule needs both",
         .line = "JQNT.1.2.3.4.STD_X",
         .model = "JQNT",
         .submodel = "STD_X",
         .version = "JQNT.1.2.3.4.STD_X"},
        {.name = "few fields", .line = "ALDER.1.2", .model = "ALDER", .submodel = "", .version = "ALDER.1.2"},
        {.name = "first line only",
         .line = "BIRCH.1.2.3.4.LUX\r\nJUNK.9.9.9.9.X",
         .model = "BIRCH",
         .submodel = "LUX",
         .version = "BIRCH.1.2.3.4.LUX"},
        {.name = "lf only",
         .line = "BIRCH.1.2.3.4.LUX\nJUNK",
         .model = "BIRCH",
         .submodel = "LUX",
         .version = "BIRCH.1.2.3.4.LUX"},
        {.name = "empty", .line = "", .model = "", .submodel = "", .version = ""},
        {.name = "binary junk",
         .line = std::string("\x01\xff\xfe.\x80.2.3.4.\xc3", 13) + std::string(1, '\0') + "tail",
         .model = "\x01\xff\xfe",
         .submodel = "\xc3",
         .version = std::string("\x01\xff\xfe.\x80.2.3.4.\xc3", 13)},
        {.name = "long line",
         .line = longLine,
         .model = "ALDER",
         .submodel = "STD",
         .version = longLine.substr(0, 49)},
        {.name = "korean cut",
         .line = korean + ".1.2.3.4.S",
         .model = korean.substr(0, 30),
         .submodel = "S",
         .version = korean.substr(0, 48)},
    };
    // The cases share one RecordsRead(), so the empty line must also clear the codes left by the
    // case before it. An empty record still counts as read.
    for (const RecordCase& c : cases) {
        ASSERT_TRUE(ReadRecord(c.line)) << c.name;
        EXPECT_EQ(media::RecordsRead().modelCode, c.model) << c.name;
        EXPECT_EQ(media::RecordsRead().submodelCode, c.submodel) << c.name;
        EXPECT_EQ(media::RecordsRead().firmwareVersion, c.version) << c.name;
        EXPECT_LE(media::RecordsRead().firmwareRaw.size(), 199u) << c.name;
    }
}

TEST_F(RecordsTest, CardVersionIsOptionalAndFirmwareRecordIsNot) {
    WriteFile(Card() / "swversion/sdversion.info", "SD.7\r\n");
    ASSERT_TRUE(ReadRecord("ALDER.1.2.3.4.STD"));
    // The line end is stripped from the card version as well.
    EXPECT_EQ(media::RecordsRead().sdVersion, "SD.7");
    fs::remove(Card() / "swversion/sdversion.info");
    ASSERT_TRUE(ReadRecord("ALDER.1.2.3.4.STD"));
    // A missing card record empties sdVersion instead of leaving SD.7 from the read before, and
    // the read as a whole still succeeds.
    EXPECT_EQ(media::RecordsRead().sdVersion, "");

    // Without swversion.info the codes stay as they were.
    fs::remove(Card() / "swversion/swversion.info");
    // ReadFirmwareRecord is called directly here, since ReadRecord would create the missing file
    // again.
    EXPECT_FALSE(media::ReadFirmwareRecord("E:\\swversion\\swversion.info", "E:\\swversion\\sdversion.info"));
    EXPECT_EQ(media::RecordsRead().modelCode, "ALDER");
}

TEST_F(RecordsTest, VehicleIsSelectedThroughTheCatalogueMatcher) {
    // Starting from true, the false expected below can only come from the call.
    bool selected = true;
    Seams().matcherResult = false;
    ASSERT_TRUE(ReadRecord("JQNT.1.2.3.4.STD_H", &selected));
    EXPECT_FALSE(selected);
    Seams().matcherResult = true;
    ASSERT_TRUE(ReadRecord("ALDER.1.2.3.4.STD", &selected));
    EXPECT_TRUE(selected);
    // The matcher is given the codes after the model rule, JQ and STD_M, not the JQNT and STD_H
    // found in the file.
    EXPECT_EQ(Seams().matcherCalls, (std::vector<std::string>{"JQ|STD_M", "ALDER|STD"}));
}

// One map version file, the expected return value and the expected mapVersion. A file that isn't a
// JSON object fails and gives kUnknown; an object without a usable member succeeds and gives an
// empty version.
struct MapCase {
    const char* name;
    std::string content;
    bool read;
    std::string version;
};

TEST_F(RecordsTest, MapVersionFileCases) {
    // A number is accepted and turned into text, while a nested object counts as no version. In
    // the 1023-byte case the padding runs from byte 8 to byte 1108, so the cut falls inside a
    // string and the remaining text no longer parses. The 80 digits of the long version are kept
    // only up to 49.
    const MapCase cases[] = {
        {.name = "plain", .content = R"({"map_data_version":"2024.05"})", .read = true, .version = "2024.05"},
        {.name = "byte-order mark",
         .content = "\xEF\xBB\xBF{\"map_data_version\":\"2024.06\"}",
         .read = true,
         .version = "2024.06"},
        {.name = "member missing", .content = R"({"other":1})", .read = true, .version = ""},
        {.name = "number", .content = R"({"map_data_version":7})", .read = true, .version = "7"},
        {.name = "object member", .content = R"({"map_data_version":{"a":1}})", .read = true, .version = ""},
        {.name = "not json", .content = "map_data_version=1", .read = false, .version = kUnknown},
        {.name = "array", .content = "[1,2]", .read = false, .version = kUnknown},
        {.name = "binary", .content = std::string("\0\xff\xfe{", 4), .read = false, .version = kUnknown},
        {.name = "cut at 1023 bytes",
         .content = "{\"pad\":\"" + std::string(1100, 'p') + "\",\"map_data_version\":\"1\"}",
         .read = false,
         .version = kUnknown},
        {.name = "long version",
         .content = "{\"map_data_version\":\"" + std::string(80, '9') + "\"}",
         .read = true,
         .version = std::string(49, '9')},
    };
    const fs::path file = Card() / "NAVI/ZQ/DATA/KOR/map_version.set";
    for (const MapCase& c : cases) {
        WriteFile(file, c.content);
        EXPECT_EQ(media::ReadMapVersionFile("E:\\NAVI\\ZQ\\DATA\\KOR\\map_version.set"), c.read) << c.name;
        EXPECT_EQ(media::RecordsRead().mapVersion, c.version) << c.name;
        EXPECT_LE(media::RecordsRead().mapJson.size(), 259u) << c.name;
    }
    EXPECT_FALSE(media::ReadMapVersionFile("E:\\NAVI\\missing.set"));
    // The last case left 49 nines in mapVersion, so a missing file must actively set kUnknown
    // rather than leave the field alone.
    EXPECT_EQ(media::RecordsRead().mapVersion, kUnknown);
}

TEST_F(RecordsTest, ReadMediaVersionsReadsTheSelectedRemovableDrive) {
    WriteFile(Card() / "swversion/swversion.info", "BIRCH.1.2.3.4.LUX");
    // This marker shows whether the reader touches the map fields. Calling ReadMapVersionFile on a
    // missing file would replace it with kUnknown.
    media::RecordsRead().mapVersion = "previous";

    media::Drives().selectedDrive = "C:\\"; // not removable: nothing is read
    // One reader serves all three calls because it remembers having read the firmware record. The
    // failed call on C: must not count as that read.
    media::MediaRecordReader reader;
    EXPECT_FALSE(reader.ReadMediaVersions());
    EXPECT_EQ(media::RecordsRead().modelCode, "");

    media::Drives().selectedDrive = "E:\\";
    EXPECT_TRUE(reader.ReadMediaVersions());
    EXPECT_EQ(media::RecordsRead().submodelCode, "LUX");
    EXPECT_EQ(media::RecordsRead().mapVersion, "previous"); // no map file: the map fields keep their values

    WriteFile(Card() / "NAVI/ZQ/DATA/KOR/map_version.set", R"({"map_data_version":"M3"})");
    // Both files change before the third call: the new map file is picked up, while the firmware
    // codes stay those of the first successful read.
    WriteFile(Card() / "swversion/swversion.info", "OTHER.1.2.3.4.X");
    EXPECT_TRUE(reader.ReadMediaVersions());
    EXPECT_EQ(media::RecordsRead().mapVersion, "M3");
    EXPECT_EQ(media::RecordsRead().modelCode, "BIRCH"); // already read: not read again by this reader
}

} // namespace

// A listed file at a record's place is a record: written last, never copied ahead of the update.
TEST(RecordPaths, TheTwoRecordsInAnyCaseAndSeparator) {
    // The whole path from the medium's root must match, with or without a leading separator. The
    // right file name in another folder, or directly in the root, is not enough.
    const struct {
        const char* path;
        bool record;
    } cases[] = {{.path = "\\swversion\\swversion.info", .record = true},
                 {.path = "swversion/sdversion.info", .record = true},
                 {.path = "\\SWVERSION\\SwVersion.INFO", .record = true},
                 {.path = "\\swversion\\readme.txt", .record = false},
                 {.path = "\\NAVI\\swversion\\swversion.info", .record = false},
                 {.path = "\\swversion.info", .record = false}};
    for (const auto& c : cases)
        EXPECT_EQ(media::IsRecordPath(c.path), c.record) << c.path;
}
