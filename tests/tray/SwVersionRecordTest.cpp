// Reading the medium's firmware record and what a plugged-in medium starts.
#include "tray/SwVersionRecord.h"
#include "tray/MediumArrival.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::string_literals;

// Follows a medium from its record file to the program that is started for it. The first tests pin
// the parsing of the record text, the record's path below the medium's root and the reading of
// real files, where a missing record differs from an empty one. The MediumArrival tests then put
// records into temporary folders and pass each folder as the medium's root. A fake starter notes
// every requested path, so no process is started there.
TEST(SwVersionRecord, ModelCodeIsTheFirstLineBeforeTheFirstDot) {
    const struct {
        // A std::string keeps its length, so the record with a NUL in the middle reaches the
        // parser whole instead of being cut by the test itself.
        std::string bytes;
        std::string code;
    } cases[] = {
        {.bytes = "ALDER.1.2.3.4.STD\r\n", .code = "ALDER"},
        {.bytes = "BIRCH.", .code = "BIRCH"},
        {.bytes = "ALDER", .code = "ALDER"},            // no dot: the whole line
        {.bytes = "ALDER\r\nBIRCH.1", .code = "ALDER"}, // only the first line, CR cut as the updater cuts it
        {.bytes = "ALDER\nX.Y", .code = "ALDER"},
        {.bytes = ".ALDER.1", .code = ""}, // a leading dot: an empty code
        {.bytes = "", .code = ""},
        {.bytes = "AL\0DER.1"s, .code = "AL"}, // a NUL ends the text
        {.bytes = "\xff\xfe"
                  "A\x80L.1",
         .code = "\xff\xfe"
                 "A\x80L"}, // junk bytes are kept, and never match
        {.bytes = std::string(600, 'A') + ".1", .code = std::string(511, 'A')}, // only 511 bytes are read
        {.bytes = std::string(510, 'B') + ".x", .code = std::string(510, 'B')},
    };
    // The two longest records mark the limit: with 600 letters the dot lies beyond the 511 bytes
    // read, so 511 letters remain, while after 510 letters the dot is the last byte read and still
    // cuts the code.
    for (const auto& c : cases)
        EXPECT_EQ(tray::ModelCodeOfLine(c.bytes), c.code) << "record of " << c.bytes.size() << " bytes";
}

TEST(SwVersionRecord, RecordPathIsBelowTheMediumRoot) {
    EXPECT_EQ(tray::RecordPathOnMedium("E:\\"), "E:\\swversion\\swversion.info");
    // A root without a trailing backslash gets one and a root that has one gets no second, so both
    // spellings of the drive give the same path.
    EXPECT_EQ(tray::RecordPathOnMedium("E:"), "E:\\swversion\\swversion.info");
    EXPECT_EQ(tray::RecordPathOnMedium("/media/card"), "/media/card\\swversion\\swversion.info");
}

TEST(SwVersionRecord, ReadsTheFileAndTellsAMissingOneApart) {
    testsupport::TempFolder dir;
    EXPECT_EQ(tray::ReadModelCode(dir.Write("short", "BIRCH.9")), "BIRCH");
    // An empty file is still a record: the result holds an empty code, unlike the missing file
    // below, which gives no value at all.
    EXPECT_EQ(tray::ReadModelCode(dir.Write("empty", "")), "");
    EXPECT_EQ(tray::ReadModelCode(dir.Write("long", std::string(100000, 'Z'))), std::string(511, 'Z'));
    // The first byte is a NUL, so the text ends before the dot and the code is empty. The s suffix
    // is needed to get the bytes after the NUL into the file.
    EXPECT_EQ(tray::ReadModelCode(dir.Write("junk", "\x00\x01\x02.ALDER"s)), "");
    EXPECT_FALSE(tray::ReadModelCode(dir.Str() + "/missing").has_value());
    // A folder where the record should be is no record.
    std::filesystem::create_directories(dir.Path() / "folder.info");
    EXPECT_FALSE(tray::ReadModelCode(dir.Str() + "/folder.info").has_value());
}

class MediumArrivalTest : public ::testing::Test {
  protected:
    // The starter captures this fixture and appends to m_started, so the returned object must not
    // be used after the test ends. The flag sets what each start reports.
    tray::MediumArrival Arrival(bool startSucceeds = true) {
        return tray::MediumArrival("C:\\Programs\\Mirevo", [this, startSucceeds](const std::string& path) {
            m_started.push_back(path);
            return startSucceeds;
        });
    }
    // The returned root has no trailing separator.
    std::string MediumWithRecord(const std::string& name, std::string_view record) {
        m_media.Write(name + "/swversion/swversion.info", record);
        return (m_media.Path() / name).string();
    }

    testsupport::TempFolder m_media;
    std::vector<std::string> m_started;
};

TEST_F(MediumArrivalTest, ServedVehicleLinesStartThisEditionsUpdater) {
    const auto arrival = Arrival();
    EXPECT_EQ(arrival.OnMediumAdded(MediumWithRecord("a", "ALDER.2.0.1.0.STD\n")),
              "C:\\Programs\\Mirevo\\MirevoQRNB");
    EXPECT_EQ(arrival.OnMediumAdded(MediumWithRecord("b", "BIRCH")), "C:\\Programs\\Mirevo\\MirevoQRNB");
    EXPECT_EQ(m_started.size(), 2u);
}

TEST_F(MediumArrivalTest, OtherRecordsStartTheOtherEditionsUpdater) {
    const auto arrival = Arrival();
    EXPECT_EQ(arrival.OnMediumAdded(MediumWithRecord("c", "JQNT.1.0")), "C:\\Programs\\Mirevo\\Mirevo");
    // An empty code matches no served model, yet the record exists, so the other edition is
    // started rather than nothing.
    EXPECT_EQ(arrival.OnMediumAdded(MediumWithRecord("d", "")), "C:\\Programs\\Mirevo\\Mirevo");
    EXPECT_EQ(m_started,
              (std::vector<std::string>{"C:\\Programs\\Mirevo\\Mirevo", "C:\\Programs\\Mirevo\\Mirevo"}));
}

TEST_F(MediumArrivalTest, MediumWithoutRecordStartsNothing) {
    const auto arrival = Arrival();
    m_media.Write("stick/photos/a.jpg", "x");
    EXPECT_EQ(arrival.OnMediumAdded((m_media.Path() / "stick").string()), "");
    // The swversion folder alone is not enough, even with a model code in a neighbouring file.
    m_media.Write("other/swversion/readme.txt", "ALDER");
    EXPECT_EQ(arrival.OnMediumAdded((m_media.Path() / "other").string()), "");
    EXPECT_TRUE(m_started.empty());
}

TEST_F(MediumArrivalTest, AFailedStartIsSilent) {
    const auto arrival = Arrival(false);
    EXPECT_EQ(arrival.OnMediumAdded(MediumWithRecord("e", "ALDER.1")), "");
    // One attempt was made and its failure gives an empty path: there is no second try and no
    // fallback to the other edition.
    EXPECT_EQ(m_started.size(), 1u);
}

} // namespace
