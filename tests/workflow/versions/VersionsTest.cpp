// The local version record, removal of a previous version's files, the up-to-date test and the
// self-update decision.
#include "service/UpdateFacts.h"
#include "tests/download/DownloadTestSupport.h"
#include "workflow/versions/SelfUpdate.h"
#include "workflow/versions/Sha256.h"
#include "workflow/versions/VersionRecord.h"

#include <gtest/gtest.h>

using dltest::Exists;
using dltest::TempDir;

// Lays out a download folder D in a temporary directory. The vehicle's files belong in D/F, while
// its version record and file lists lie beside that folder as F_version.json and F_FileList*.dat,
// so emptying the folder does not touch them.
class VersionRecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        in.downloadFolder = dir.Str() + "/D";
        in.vehicleName = "F";
        in.cartypeName = "Truck";
        in.modelName = "Sub";
        in.submodelCode = "S1";
        folder = dir.Str() + "/D/F";
        // The facts are shared by the whole process, so they are cleared here or one test would
        // see the update id of another.
        service::Facts().latest = {};
    }
    // The id is sent as a number and is expected back as the text "42" in the facts. The app
    // version is the same in each answer.
    static std::string Answer(const std::string& map, const std::string& firmware) {
        return "{\"id\":42,\"map\":\"" + map + "\",\"firmware\":\"" + firmware + "\",\"app\":\"a1\"}";
    }
    TempDir dir;
    workflow::VersionRefreshInput in;
    std::string folder;
};

// There is no version record yet, which makes this a first run: everything in the vehicle folder
// goes, even without a version to compare. The folder itself and its neighbours in D stay, and the
// old list file is removed with the files it named.
TEST_F(VersionRecordTest, FirstRunEmptiesTheVehicleFolder) {
    dltest::WriteFile(folder + "/old/x.bin", "x");
    dltest::WriteFile(dir.Str() + "/D/F_FileListMap.dat", "\\old\\x.bin");
    dltest::WriteFile(dir.Str() + "/D/other.txt", "keep");
    in.latestAnswer = Answer("m2", "f2");
    EXPECT_EQ(workflow::RefreshLocalVersionRecordWith(in), 1);
    EXPECT_FALSE(Exists(folder + "/old"));
    EXPECT_TRUE(Exists(folder));
    EXPECT_TRUE(Exists(dir.Str() + "/D/other.txt"));
    EXPECT_FALSE(Exists(dir.Str() + "/D/F_FileListMap.dat"));
    const std::string record = dltest::ReadFile(dir.Str() + "/D/F_version.json");
    // Each member is searched for as written, with the spaces around the colon, so a change in the
    // layout of the record fails here as well as a wrong value.
    for (const char* member :
         {"\"app\" : \"a1\"", "\"cartypename\" : \"Truck\"", "\"encoding\" : \"UTF-8\"",
          "\"firmware\" : \"f2\"", "\"map\" : \"m2\"", "\"modelname\" : \"Sub\"", "\"submodel\" : \"S1\""})
        EXPECT_NE(record.find(member), std::string::npos) << member << "\n" << record;
    EXPECT_EQ(service::Facts().latest.updateId, "42");
}

TEST_F(VersionRecordTest, ChangedMapRemovesOnlyMapFilesInsideTheFolder) {
    // The answer below brings m2 against m1 but the same f1, so only the map list is worked off
    // and the firmware file has to survive.
    dltest::WriteFile(dir.Str() + "/D/F_version.json", "{\"map\":\"m1\",\"firmware\":\"f1\"}");
    dltest::WriteFile(folder + "/MAP/a/1.bin", "1");
    dltest::WriteFile(folder + "/FW/2.bin", "2");
    dltest::WriteFile(dir.Str() + "/outside.bin", "o");
    // The second entry climbs from D/F two levels up to the temporary directory, exactly where
    // outside.bin was written. The file exists, so it survives only if entries leading out of the
    // vehicle folder are refused.
    dltest::WriteFile(dir.Str() + "/D/F_FileListMap.dat", "\\MAP\\a\\1.bin\n\\..\\..\\outside.bin\n");
    dltest::WriteFile(dir.Str() + "/D/F_FileListFirmware.dat", "\\FW\\2.bin");
    in.latestAnswer = Answer("m2", "f1");
    EXPECT_EQ(workflow::RefreshLocalVersionRecordWith(in), 1);
    // The list names only the file 1.bin, but the folders it leaves empty, a and MAP, must go too.
    EXPECT_FALSE(Exists(folder + "/MAP"));
    EXPECT_TRUE(Exists(folder + "/FW/2.bin"));
    EXPECT_TRUE(Exists(dir.Str() + "/outside.bin"));
}

// An answer without an update, a firmware or a map version is no new version: the previous download
// and its record stay (an empty answer used to look like new, empty versions and emptied the folder).
TEST_F(VersionRecordTest, UnusableAnswerChangesNothing) {
    // With no record on disk, an accepted answer would count as a first run and empty the folder.
    // This file therefore shows whether an answer was wrongly taken.
    dltest::WriteFile(folder + "/keep.bin", "k");
    // Values from an earlier answer, which differ from all those below, so a partly used answer
    // would show in the facts.
    service::Facts().latest.updateId = "41";
    service::Facts().latest.map = "m1";
    const char* answers[] = {"[1,2]",
                             "",
                             "<html>502 Bad Gateway</html>",
                             "{}",
                             "{\"id\":7}",
                             "{\"id\":7,\"map\":\"m2\"}",
                             "{\"map\":\"m2\",\"firmware\":\"f2\"}",
                             "{\"id\":7,\"map\":\"\",\"firmware\":\"f2\"}"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        in.latestAnswer = answer;
        EXPECT_EQ(workflow::RefreshLocalVersionRecordWith(in), 0);
        EXPECT_TRUE(Exists(folder + "/keep.bin"));
        EXPECT_FALSE(Exists(dir.Str() + "/D/F_version.json"));
        EXPECT_EQ(service::Facts().latest.updateId, "41");
        EXPECT_EQ(service::Facts().latest.map, "m1");
    }
}

// Each row is held against firmware f2 and map m2. The firmware version may come from sd or, when
// that is empty, from fw; with neither the medium is not current. The map has to match as well, so
// a matching firmware with m1 or with the text for an unknown map is refused.
TEST(UpToDate, Rules) {
    struct Case {
        const char* sd;
        const char* fw;
        const char* map;
        bool current;
    } cases[] = {
        {.sd = "f2", .fw = "", .map = "m2", .current = true},
        {.sd = "f2", .fw = "x", .map = "m1", .current = false},
        {.sd = "", .fw = "f2", .map = "m2", .current = true},
        {.sd = "", .fw = "", .map = "m2", .current = false},
        {.sd = "", .fw = "f2", .map = "알 수 없음.", .current = false},
        {.sd = "", .fw = "1.0", .map = "m2", .current = false},
        {.sd = "f2", .fw = "", .map = "알 수 없음.", .current = false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workflow::IsMediumCurrentFor(c.sd, c.fw, c.map, "f2", "m2"), c.current)
            << c.sd << "|" << c.fw;
    // Versions are compared as text: 1.0 and 1.0.0 differ, although one begins with the other and
    // the maps agree.
    EXPECT_FALSE(workflow::IsMediumCurrentFor("", "1.0", "m", "1.0.0", "m"));
}

TEST(SelfUpdate, CheckAsksOnlyForANewerMajorVersion) {
    // Static, so the hooks below can use them without a capture. The counts run on through the
    // whole test and are checked as totals.
    static int asked = 0, exited = 0;
    static bool answerYes = true;
    workflow::SelfUpdateHooks hooks;
    hooks.askYesNo = [](const std::string&, const std::string& title) {
        ++asked;
        EXPECT_EQ(title, "프로그램 업데이트");
        return answerYes;
    };
    hooks.exitProgram = [] { ++exited; };
    workflow::SetSelfUpdateHooks(hooks);
    // An equal version and an empty answer both give 1, go on, without asking; a failed check must
    // not keep the user from the program. A version higher by one asks: yes gives 0 and keeps the
    // address in the facts, no gives -1.
    EXPECT_EQ(workflow::SelfUpdateCheckWith("{\"major_version\":23052401}", 23052401), 1);
    EXPECT_EQ(workflow::SelfUpdateCheckWith("", 23052401), 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(workflow::SelfUpdateCheckWith(
                  "{\"major_version\":23052402,\"download_url\":\"https://h/p.exe\"}", 23052401),
              0);
    EXPECT_EQ(service::Facts().latest.downloadUrl, "https://h/p.exe");
    answerYes = false;
    EXPECT_EQ(workflow::SelfUpdateCheckWith("{\"major_version\":23052402}", 23052401), -1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(exited, 1);
    // The hooks are global, so they are emptied again before another test runs in the same
    // process.
    workflow::SetSelfUpdateHooks({});
}

// Without a display the question cannot be shown: that is a No, never a silent Yes.
TEST(SelfUpdate, AQuestionThatCannotBeShownIsANo) {
    workflow::SetSelfUpdateHooks({});
    EXPECT_EQ(workflow::SelfUpdateCheckWith("{\"major_version\":23052402}", 23052401), -1);
}

TEST(SelfUpdate, OnlyHttpsAddressesAndHashes) {
    std::string host, path;
    bool https = false;
    // The port stays part of the host and the path keeps its leading slash. The next address is
    // split into the same variables, so its empty path also shows that the old value is
    // overwritten.
    ASSERT_TRUE(workflow::SplitDownloadUrl("https://up.example:8443/a/patch.exe", &host, &path, &https));
    EXPECT_EQ(host, "up.example:8443");
    EXPECT_EQ(path, "/a/patch.exe");
    EXPECT_TRUE(https);
    // The split itself accepts plain http and only reports it through the flag; whether such an
    // address may be used is left to the caller.
    ASSERT_TRUE(workflow::SplitDownloadUrl("http://h", &host, &path, &https));
    EXPECT_FALSE(https);
    EXPECT_EQ(path, "");
    EXPECT_FALSE(workflow::SplitDownloadUrl("", &host, &path, &https));
    // The well-known SHA-256 results for "abc" and for the empty message, in lowercase hex.
    EXPECT_EQ(workflow::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(workflow::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // 1000 bytes run over several 64-byte blocks of the hash. Only the length is checked: 32 bytes
    // give 64 hex digits.
    EXPECT_EQ(workflow::Sha256Hex(std::string(1000, 'a')).size(), 64u);
}
