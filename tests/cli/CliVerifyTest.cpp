// mirevo-cli verify in-process: a declared card against the lists that the download engine kept
// in a download folder (written by the engine's own writers), with no server.
#include "CliFixture.h"
#include "download/Crc32.h"
#include "download/FetchFileLists.h"
#include "workflow/versions/VersionRecord.h"

#include <algorithm>
#include <cstdio>

using namespace mediatest;

namespace {

const char* const kFirmware = "ALDER.STD_H.2024.1.0.AL-24";
const std::string kMap(1500000, 'm');
const std::string kVersion = "{\"map_data_version\":\"26.12.01\"}";
const std::string kFirmwareFile = "FWIMG";

// One list row whose size and CRC come from the same bytes that CopyOntoCard writes, so list and
// card agree until a case spoils one of them. The path goes into the JSON unescaped, so it must
// hold no quotes or backslashes.
std::string Entry(const std::string& path, const std::string& bytes) {
    return "{\"path\":\"" + path +
           "\",\"modified_date\":1700000000,\"size\":" + std::to_string(bytes.size()) +
           ",\"crc\":" + std::to_string(download::Crc32Update(0, bytes.data(), bytes.size())) + "}";
}

// Kind 1 answers with the map list of two files, and every other kind with the firmware list of
// one. Together they give the three files that the success message and the JSON count expect.
std::string ListAnswer(int kind, const std::string&, const std::string&) {
    if (kind == 1)
        return "{\"files\":[" + Entry("/NAVI/ZQ/map.bin", kMap) + "," +
               Entry("/NAVI/ZQ/DATA/KOR/map_version.set", kVersion) + "]}";
    return "{\"files\":[" + Entry("/FIRMWARE/fw.bin", kFirmwareFile) + "]}";
}

// Eight upper-case digits with leading zeros, the form in which the expected CRC message prints
// both sums.
std::string Hex(const std::string& bytes) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", download::Crc32Update(0, bytes.data(), bytes.size()));
    return text;
}

class CliVerifyTest : public CliFixture {
  protected:
    void SetUp() override {
        CliFixture::SetUp();
        m_card = DeclareCard('E', "card");
        m_downloads = Tmp() / "downloads";
        KeepDownloadedLists("ALDER_AL24");
    }

    // What a download of the vehicle leaves in the download folder: its record and its lists.
    void KeepDownloadedLists(const std::string& vehicle) {
        workflow::VersionRefreshInput version;
        // The firmware in this record is the string that CopyOntoCard puts on the card, which is
        // what ties a card to its lists.
        version.latestAnswer =
            std::string("{\"id\":101,\"firmware\":\"") + kFirmware + "\",\"map\":\"26.12.01\"}";
        version.downloadFolder = m_downloads.string();
        version.vehicleName = vehicle;
        // A failed ASSERT returns from this helper only, so the calling test goes on after it.
        ASSERT_EQ(workflow::RefreshLocalVersionRecordWith(version), 1);
        // ListAnswer takes the place of the network call during the fetch. The hook is not a
        // member of this fixture, so it is cleared afterwards.
        download::SetFileListCall(ListAnswer);
        download::FileListContext lists;
        lists.downloadFolder = m_downloads.string();
        lists.vehicleName = vehicle;
        ASSERT_GE(download::FetchFileListsFor(lists, "101", "token"), 0);
        download::SetFileListCall(nullptr);
    }

    // The card as a good copy left it.
    void CopyOntoCard(const std::string& firmware = kFirmware) {
        // Starting from nothing also removes whatever an earlier case left on the card.
        fs::remove_all(m_card);
        WriteFile(m_card / "NAVI/ZQ/map.bin", kMap);
        WriteFile(m_card / "NAVI/ZQ/DATA/KOR/map_version.set", kVersion);
        WriteFile(m_card / "FIRMWARE/fw.bin", kFirmwareFile);
        WriteFile(m_card / "swversion/swversion.info", firmware);
        WriteFile(m_card / "swversion/sdversion.info", firmware);
    }

    int Verify(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv = {"--download-dir", m_downloads.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.insert(argv.end(), {"verify", "E:"});
        return Run(argv);
    }

    fs::path m_card, m_downloads;
};

TEST_F(CliVerifyTest, EveryMissingOrDifferentFileIsNamed) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; they work from their two
        // arguments and the constants above.
        void (*spoil)(const fs::path& card, const fs::path& downloads);
        int exit;
        std::vector<std::string> err; // lines of standard error, each present
    };
    const Case cases[] = {
        {"all good", [](const fs::path&, const fs::path&) {}, 0, {}},
        {"one missing",
         [](const fs::path& card, const fs::path&) { fs::remove(card / "NAVI/ZQ/map.bin"); },
         1,
         {"mirevo-cli: 파일 없음: /NAVI/ZQ/map.bin (missing)",
          "mirevo-cli: 이동식 저장매체의 파일 1개가 목록과 다릅니다. 업데이트를 다시 설치해 주세요. (verify "
          "failed)"}},
        {"one changed byte and one truncated",
         [](const fs::path& card, const fs::path&) {
             // One byte of 1,500,000 changes and the length stays, so only the CRC can show it.
             // The firmware file shrinks from 5 bytes to 2 and is expected to be named by its
             // size.
             std::string map = kMap;
             map[1400000] = 'x';
             WriteFile(card / "NAVI/ZQ/map.bin", map);
             fs::resize_file(card / "FIRMWARE/fw.bin", 2);
         },
         1,
         {"mirevo-cli: CRC가 다름: /NAVI/ZQ/map.bin (CRC differs: " +
              Hex(std::string(kMap).replace(1400000, 1, "x")) + ", listed " + Hex(kMap) + ")",
          "mirevo-cli: 크기가 다름: /FIRMWARE/fw.bin (size differs: 2 bytes, listed 5)",
          "파일 2개가 목록과 다릅니다"}},
        {"no records on the card",
         [](const fs::path& card, const fs::path&) { fs::remove_all(card / "swversion"); },
         1,
         {"mirevo-cli: 이동식 저장매체에 업데이트 기록이 없습니다. 업데이트를 마친 매체인지 확인해 주세요. "
          "(no records)"}},
        {"records of a vehicle whose lists are absent",
         [](const fs::path& card, const fs::path&) {
             // Only this record changes and sdversion.info keeps the old firmware, yet the message
             // must name the new value.
             WriteFile(card / "swversion/swversion.info", "BIRCH.STD_H.2025.1.0.BI-25");
         },
         1,
         {"mirevo-cli: 다운로드 폴더에 이 매체의 차량(BIRCH.STD_H.2025.1.0.BI-25) 파일 목록이 없습니다. 먼저 "
          "이 차량의 "
          "업데이트를 다운로드해 주세요. (no file lists)"}},
        {"the vehicle's firmware list deleted",
         [](const fs::path&, const fs::path& downloads) {
             fs::remove(downloads / "ALDER_AL24_FileListFirmware_HttpResponse.json");
         },
         1,
         {"(no file lists: ", "ALDER_AL24_FileListFirmware_HttpResponse.json)"}},
        {"the vehicle's map list cut short",
         [](const fs::path&, const fs::path& downloads) {
             const fs::path list = downloads / "ALDER_AL24_FileListMap_HttpResponse.json";
             // The list still exists but has lost its end, so the expected answer is "unreadable"
             // rather than "no file lists".
             fs::resize_file(list, fs::file_size(list) - 3);
         },
         1,
         {"다운로드 폴더의 파일 목록을 읽을 수 없습니다. 다시 다운로드해 주세요. (file list unreadable: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lists and card are both rebuilt for each case, since a spoil may damage either. The
        // spoil must come last, or the rebuild would undo it.
        fs::remove_all(m_downloads);
        KeepDownloadedLists("ALDER_AL24");
        CopyOntoCard();
        c.spoil(m_card, m_downloads);
        EXPECT_EQ(Verify(), c.exit) << m_err.str();
        for (const std::string& line : c.err)
            EXPECT_NE(m_err.str().find(line), std::string::npos) << m_err.str();
        if (c.exit == 0) {
            EXPECT_EQ(m_err.str(), "");
            EXPECT_NE(m_out.str().find("모든 파일이 목록과 일치합니다: 3개 파일"), std::string::npos)
                << m_out.str();
        }
    }
}

TEST_F(CliVerifyTest, TheListsOfTheSameFirmwareWinAndTheResultIsOneJsonLine) {
    // An older download of the same vehicle, under a folder name that sorts first.
    KeepDownloadedLists("ALDER_AL23");
    // This overwrites the record just made with kFirmware. Choosing by name order would now reach
    // the 2023 firmware and an unreadable list, so the expected vehicle ALDER_AL24 shows that the
    // choice follows the firmware on the card.
    WriteFile(m_downloads / "ALDER_AL23_version.json", "{\"firmware\":\"ALDER.STD_H.2023.9.0.AL-24\"}");
    WriteFile(m_downloads / "ALDER_AL23_FileListFirmware_HttpResponse.json", "not a list");
    CopyOntoCard();
    // One of the three listed files goes, hence files 3 and matched 2 below.
    fs::remove(m_card / "NAVI/ZQ/DATA/KOR/map_version.set");
    EXPECT_EQ(Verify({"--json"}), 1);
    std::string line = m_out.str();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    for (const char* part :
         {"\"vehicle\":\"ALDER_AL24\"", "\"result\":\"failed\"", "\"files\":3", "\"matched\":2",
          "\"fault\":\"missing\",\"listed_crc\":", "\"path\":\"/NAVI/ZQ/DATA/KOR/map_version.set\""})
        EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
}

} // namespace
