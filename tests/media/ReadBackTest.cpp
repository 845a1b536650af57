// Reading a medium's files back against a list, on a declared card with real files.
#include "media/ReadBack.h"
#include "MediaTestSupport.h"
#include "download/Crc32.h"

#include <algorithm>

using namespace mediatest;

namespace {

using media::ReadBackFault;

uint32_t Crc(const std::string& bytes) {
    return download::Crc32Update(0, bytes.data(), bytes.size());
}

class ReadBackTest : public MediaFixture {
  protected:
    void SetUp() override {
        // The base must run first: DeclareCard needs the temporary folder and the declaration file
        // it creates.
        MediaFixture::SetUp();
        m_card = DeclareCard('E', "card");
    }
    // Puts the file on the card and lists it as it is.
    media::ReadBackEntry Put(const std::string& path, const std::string& bytes) {
        // The leading separator is dropped because joining a path that starts with "/" would
        // replace m_card instead of extending it. "\\NAVI\\ZQ\\DATA\\KOR\\map_version.set" becomes
        // "NAVI/ZQ/DATA/KOR/map_version.set" below the card. The path must therefore start with a
        // separator.
        std::string host = path.substr(1);
        std::replace(host.begin(), host.end(), '\\', '/');
        WriteFile(m_card / host, bytes);
        // The entry keeps the path as the caller spelled it, so reports can be compared with that
        // spelling.
        return {path, bytes.size(), Crc(bytes)};
    }
    fs::path m_card;
};

TEST_F(ReadBackTest, EveryFileIsComparedBySizeAndCrc) {
    const std::string map(3 * (1 << 20) + 5, 'm'); // more than one read block
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& card); // what happens to the card after the copy
        ReadBackFault fault;                 // of "/NAVI/ZQ/map.bin"
        // Size expected in the fault report; it stays 0 when no file is found and is not checked
        // for the good case.
        uint64_t foundSize;
    };
    const Case cases[] = {
        {"all good", [](const fs::path&) {}, ReadBackFault::kNone, 0},
        {"missing", [](const fs::path& card) { fs::remove(card / "NAVI/ZQ/map.bin"); },
         ReadBackFault::kMissing, 0},
        {"one byte changed",
         [](const fs::path& card) {
             // Overwrites the byte at offset 2097152 and keeps the length, so the size still
             // agrees and only the CRC can show the change.
             std::string bytes = ReadFile(card / "NAVI/ZQ/map.bin");
             bytes[2 << 20] = 'x';
             WriteFile(card / "NAVI/ZQ/map.bin", bytes);
         },
         ReadBackFault::kCrcDiffers, 3 * (1 << 20) + 5},
        {"truncated", [](const fs::path& card) { fs::resize_file(card / "NAVI/ZQ/map.bin", 1 << 20); },
         ReadBackFault::kSizeDiffers, 1 << 20},
        {"a folder in its place",
         [](const fs::path& card) {
             // A directory under the listed name counts as a missing file, with a found size of 0.
             fs::remove(card / "NAVI/ZQ/map.bin");
             fs::create_directory(card / "NAVI/ZQ/map.bin");
         },
         ReadBackFault::kMissing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's damage; the folder left in place of map.bin would otherwise
        // block writing the file again.
        fs::remove_all(m_card / "NAVI");
        const std::vector<media::ReadBackEntry> entries = {
            Put("/NAVI/ZQ/map.bin", map), Put("/NAVI/empty.dat", ""),
            Put("\\NAVI\\ZQ\\DATA\\KOR\\map_version.set", "{}")};
        // Spoiled only after Put has taken size and CRC, so the list still describes the good
        // files.
        c.spoil(m_card);

        const media::ReadBackReport report = media::ReadBackFiles("E:\\", entries);
        EXPECT_EQ(report.fileCount, 3u);
        EXPECT_FALSE(report.stopped);
        if (c.fault == ReadBackFault::kNone) {
            EXPECT_TRUE(report.Passed());
            EXPECT_EQ(report.matched, 3u);
            // 3145733 bytes of map, none from the empty file and 2 from "{}" make 3145735.
            EXPECT_EQ(report.bytesRead, map.size() + 2);
            continue;
        }
        EXPECT_FALSE(report.Passed());
        EXPECT_EQ(report.matched, 2u);
        // ASSERT rather than EXPECT, because the lines below index faults[0].
        ASSERT_EQ(report.faults.size(), 1u);
        const media::ReadBackResult& r = report.faults[0];
        EXPECT_EQ(r.path, "/NAVI/ZQ/map.bin");
        EXPECT_EQ(r.fault, c.fault);
        EXPECT_EQ(r.foundSize, c.foundSize);
        EXPECT_EQ(r.listedSize, map.size());
        EXPECT_EQ(r.listedCrc, Crc(map));
        if (c.fault == ReadBackFault::kCrcDiffers) {
            EXPECT_EQ(r.foundCrc, Crc(ReadFile(m_card / "NAVI/ZQ/map.bin")));
        }
    }
}

// Both files are present with their listed sizes. "abc" became "xyz", which a real CRC would
// catch, yet with a listed CRC of 0 the equal length of 3 is enough to match. The refused entry
// fails although its file is intact.
TEST_F(ReadBackTest, AListedCrcOfZeroLeavesTheSizeToDecideAndARefusedEntryNeverPasses) {
    media::ReadBackEntry unchecked = Put("/a.bin", "abc");
    unchecked.crc = 0;
    WriteFile(m_card / "a.bin", "xyz");
    media::ReadBackEntry refused = Put("/b.bin", "b");
    refused.refused = true;
    const media::ReadBackReport report = media::ReadBackFiles("E:\\", {unchecked, refused});
    EXPECT_EQ(report.matched, 1u);
    ASSERT_EQ(report.faults.size(), 1u);
    EXPECT_EQ(report.faults[0].path, "/b.bin");
    EXPECT_EQ(report.faults[0].fault, ReadBackFault::kBadEntry);
}

TEST_F(ReadBackTest, ProgressCountsEveryByteAndAStopEndsTheCheckUnproven) {
    // The listed sizes are 1500000, 4 and 2, so the total is 1500006. Removing the middle file
    // afterwards leaves 1500002 bytes that can really be read.
    const std::vector<media::ReadBackEntry> entries = {Put("/one.bin", std::string(1500000, '1')),
                                                       Put("/missing.bin", "gone"), Put("/two.bin", "22")};
    fs::remove(m_card / "missing.bin");
    std::vector<uint64_t> done;
    std::vector<std::string> finished;
    media::ReadBackHooks hooks;
    hooks.progress = [&](const media::ReadBackProgress& p) {
        EXPECT_EQ(p.totalBytes, 1500000u + 4 + 2);
        EXPECT_EQ(p.fileCount, 3u);
        EXPECT_EQ(p.path, entries[p.fileIndex].path);
        done.push_back(p.bytesDone);
    };
    hooks.fileDone = [&](const media::ReadBackResult& r) { finished.push_back(r.path); };
    const media::ReadBackReport all = media::ReadBackFiles("E:\\", entries, hooks);
    // fileDone is called for the missing file as well, in list order.
    EXPECT_EQ(finished, (std::vector<std::string>{"/one.bin", "/missing.bin", "/two.bin"}));
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), 1500000u + 4 + 2); // the missing file's listed bytes count as passed
    EXPECT_EQ(all.bytesRead, 1500000u + 2);

    // A stop in the middle of the first file: nothing is proven, not even that file.
    finished.clear();
    // Turns true once the progress hook has reported a count above 0. The empty check comes first
    // because back() on an empty vector is undefined.
    hooks.stop = [&] { return !done.empty() && done.back() > 0; };
    // Without this the final 1500006 of the first run would still be the last entry, and the stop
    // would answer true before any byte was read.
    done.clear();
    const media::ReadBackReport stopped = media::ReadBackFiles("E:\\", entries, hooks);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.Passed());
    EXPECT_EQ(stopped.matched, 0u);
    // The stopped file is not reported as finished, so fileDone speaks only for files whose check
    // came to an end.
    EXPECT_TRUE(finished.empty());
}

} // namespace
