// CRC-32 routines and the crc.dat cache.
#include "DownloadTestSupport.h"
#include "download/CCachedCRCChecker.h"
#include "download/Crc32.h"
#include "download/FileEntry.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace download;
using dltest::TempDir;

// The sum is checked against the standard check value of CRC-32 for "123456789" as well as against
// zlib, so a mistake in one reference cannot hide a mistake in the code.
TEST(Crc32, KnownValuesAcrossBlockBoundaries) {
    TempDir dir;
    dltest::WriteFile(dir / "nine", "123456789");
    dltest::WriteFile(dir / "empty", "");
    uint32_t crc = 1;
    ASSERT_EQ(FileCrc32(dir / "nine", &crc), platform::kOk);
    EXPECT_EQ(crc, 0xCBF43926u);
    // crc still holds the first file's sum here, so reading 0 back proves that the call writes its
    // result for an empty file too.
    ASSERT_EQ(FileCrc32(dir / "empty", &crc), platform::kOk);
    EXPECT_EQ(crc, 0u);
    // The first size is an exact multiple of 256 KiB, while the other two leave a remainder of 1
    // and 7 bytes for a short last read.
    for (uint64_t size : {uint64_t{256 * 1024}, uint64_t{256 * 1024 + 1}, uint64_t{3 * 1024 * 1024 + 7}}) {
        const std::string data = dltest::Pattern(size, static_cast<uint32_t>(size));
        dltest::WriteFile(dir / "big", data);
        ASSERT_EQ(FileCrc32(dir / "big", &crc), platform::kOk);
        EXPECT_EQ(crc, dltest::Crc(data)) << size;
    }
}

// The engine (ISA-L where the build has it) against zlib's own computation: lengths around the
// engine's block sizes, starts off every alignment, and chaining at an odd split, which is how
// the downloader's running CRC and the file reader feed it.
TEST(Crc32, EngineMatchesZlibOverLengthsStartsAndSplits) {
    // The build decides which engine runs, so its name is added to every failure message of this
    // test.
    SCOPED_TRACE(Crc32Engine());
    // The 64 spare bytes keep the last start in range: 63 + 1048579 is 1048642, one less than the
    // size of the data.
    const std::string data = dltest::Pattern((1u << 20) + 3 + 64, 7);
    const size_t lengths[] = {0, 1, 15, 16, 63, 64, 4095, (1u << 20) + 3};
    const size_t starts[] = {0, 1, 3, 8, 13, 63};
    for (size_t length : lengths) {
        for (size_t start : starts) {
            const char* p = data.data() + start;
            const uint32_t want = Crc32UpdateZlib(0, p, length);
            EXPECT_EQ(Crc32Update(0, p, length), want) << "length " << length << " start " << start;
            // Length 16 splits into 6 and 10, length 1 into 1 and 0, and length 0 into two empty
            // pieces, so empty updates are chained as well.
            const size_t split = length / 3 + (length > 0 ? 1 : 0);
            EXPECT_EQ(Crc32Update(Crc32Update(0, p, split), p + split, length - split), want)
                << "length " << length << " start " << start << " split " << split;
            EXPECT_EQ(Crc32Update(0xCBF43926u, p, length), Crc32UpdateZlib(0xCBF43926u, p, length))
                << "continued, length " << length << " start " << start;
        }
    }
    // Agreement with zlib is tied to a known value here, with the data as a literal instead of
    // generated text.
    EXPECT_EQ(Crc32Update(0, "123456789", 9), 0xCBF43926u);
}

// The prefix of a file, as the downloader reads the part of a resumed file already on disk.
TEST(Crc32, ReadStopsAtTheLimitOrTheEnd) {
    TempDir dir;
    const std::string data = dltest::Pattern(300000, 3);
    dltest::WriteFile(dir / "f", data);
    // The limits lie on both sides of 262144 and of the file's end. A limit past the end is no
    // error: 500000 gives a count of 300000.
    const struct {
        uint64_t limit;
        uint64_t count;
    } cases[] = {{.limit = 0, .count = 0},           {.limit = 1, .count = 1},
                 {.limit = 262144, .count = 262144}, {.limit = 262145, .count = 262145},
                 {.limit = 299999, .count = 299999}, {.limit = 500000, .count = 300000}};
    for (const auto& c : cases) {
        platform::File file;
        // The file is opened anew for each case so that every read starts at byte 0.
        ASSERT_EQ(file.Open(dir / "f", platform::File::kRead), platform::kOk);
        uint32_t crc = 0;
        // Not zero, so the case with limit 0 shows that the count is written even when nothing is
        // read.
        uint64_t count = 7;
        ASSERT_EQ(Crc32Read(file, c.limit, &crc, &count), platform::kOk);
        EXPECT_EQ(count, c.count) << c.limit;
        EXPECT_EQ(crc, dltest::Crc(data.substr(0, c.count))) << c.limit;
    }
}

TEST(Crc32, MissingFileFailsWithZeroCrc) {
    TempDir dir;
    // A value other than 0 shows that a failed call overwrites the output, so a caller never keeps
    // an old sum.
    uint32_t crc = 7;
    EXPECT_NE(FileCrc32(dir / "none", &crc), platform::kOk);
    EXPECT_EQ(crc, 0u);
}

// The cache file lies beside the base folder, not in it. Google Test builds a new fixture for each
// test, so each starts with a new cache and its own folder.
class CrcCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base = dir.Str() + "/D/F";
        std::filesystem::create_directories(base);
        cache.SetCacheFilePath(dir.Str() + "/D/F_crc.dat");
        cache.SetBaseFolder(base);
    }
    TempDir dir;
    std::string base;
    CCachedCRCChecker cache;
};

TEST_F(CrcCacheTest, SaveWritesSectionsAndStripsBaseFolder) {
    dltest::WriteFile(base + "/MAP/a.bin", "abc");
    cache.SetMapVersion("M1");
    cache.SetFirmwareVersion("F1");
    // The sum is not that of "abc", so reading it back later shows that Add keeps what it is
    // given. Its top bit is set, which would come out negative if it were written as a signed
    // number.
    cache.Add(base + "\\MAP\\a.bin", 0xFEDCBA98u, kKindMap);
    ASSERT_TRUE(cache.Save());
    EXPECT_FALSE(cache.IsChanged());
    const std::string text = dltest::ReadFile(dir.Str() + "/D/F_crc.dat");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The 3 is the size of "abc"; the comparison stops before the file's time, which differs on
    // every run.
    EXPECT_EQ(text.rfind("[MAP]\nVERSION=M1\nCOUNT=1\nFILE_1=\\MAP\\a.bin|4275878552|3|", 0), 0u) << text;
    EXPECT_NE(text.find("[FIRMWARE]\nVERSION=F1\nCOUNT=0\n"), std::string::npos) << text;

    CCachedCRCChecker again;
    again.SetCacheFilePath(dir.Str() + "/D/F_crc.dat");
    again.SetBaseFolder(base);
    ASSERT_TRUE(again.Load());
    CCachedCRCChecker::Entry e;
    ASSERT_TRUE(again.Lookup(base + "\\MAP\\a.bin", kKindMap, &e));
    EXPECT_EQ(e.crc, 0xFEDCBA98u);
    EXPECT_TRUE(e.stamped);
    EXPECT_TRUE(again.IsChanged()); // a loaded cache counts as changed
}

TEST_F(CrcCacheTest, LoadRules) {
    // In the last case the entry before any section, the lines without an equals sign or a key,
    // and the entries without a path or a sum are all skipped. Only \a is left, which agrees with
    // COUNT=1.
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        // Entries left after Load, even a failed one: the mismatch case promises 2, holds 1,
        // returns false and still keeps that 1.
        size_t mapCount;
    } cases[] = {
        {.name = "plain",
         .text = "[MAP]\nVERSION=m\nCOUNT=1\nFILE_1=\\a|5\n[FIRMWARE]\nVERSION=f\nCOUNT=0\n",
         .ok = true,
         .mapCount = 1},
        {.name = "crlf",
         .text = "[MAP]\r\nVERSION=m\r\nCOUNT=1\r\nFILE_1=\\a|5\r\n[FIRMWARE]\r\nVERSION=f\r\nCOUNT=0\r\n",
         .ok = true,
         .mapCount = 1},
        {.name = "count mismatch",
         .text = "[MAP]\nVERSION=m\nCOUNT=2\nFILE_1=\\a|5\n[FIRMWARE]\nVERSION=f\nCOUNT=0\n",
         .ok = false,
         .mapCount = 1},
        {.name = "no firmware version",
         .text = "[MAP]\nVERSION=m\nCOUNT=0\n[FIRMWARE]\nCOUNT=0\n",
         .ok = false,
         .mapCount = 0},
        {.name = "lines before a section and junk",
         .text = "FILE_1=\\x|1\n[MAP]\nVERSION=m\nCOUNT=1\nnoequals\n=v\nFILE_2=|3\n"
                 "FILE_3=\\b|\nFILE_1=\\a|9\n[FIRMWARE]\nVERSION=f\nCOUNT=0\n",
         .ok = true,
         .mapCount = 1},
    };
    // One cache object serves all cases, so Load must replace what the case before left: the
    // fourth expects 0 entries right after the third kept 1.
    for (const Case& c : cases) {
        dltest::WriteFile(dir.Str() + "/D/F_crc.dat", c.text);
        EXPECT_EQ(cache.Load(), c.ok) << c.name;
        EXPECT_EQ(cache.Count(kKindMap), c.mapCount) << c.name;
    }
}

TEST_F(CrcCacheTest, ReconcileDropsOnlyTheChangedSet) {
    dltest::WriteFile(
        dir.Str() + "/D/F_crc.dat",
        "[MAP]\nVERSION=m1\nCOUNT=1\nFILE_1=\\a|5\n[FIRMWARE]\nVERSION=f1\nCOUNT=1\nFILE_1=\\b|6\n");
    ASSERT_TRUE(cache.Load());
    // The firmware version comes first and the map version second. Here f1 equals the stored one
    // and m2 does not, so only the map entries go.
    cache.Reconcile("f1", "m2");
    EXPECT_EQ(cache.Count(kKindMap), 0u);
    EXPECT_EQ(cache.Count(kKindFirmware), 1u);
    ASSERT_TRUE(cache.Save());
    EXPECT_NE(dltest::ReadFile(dir.Str() + "/D/F_crc.dat").find("VERSION=m2\nCOUNT=0"), std::string::npos);

    // An inconsistent file: the latest versions are taken, the entries read are kept.
    dltest::WriteFile(dir.Str() + "/D/F_crc.dat", "[MAP]\nVERSION=m1\nCOUNT=5\nFILE_1=\\a|5\n");
    EXPECT_FALSE(cache.Load());
    cache.Reconcile("f9", "m9");
    EXPECT_EQ(cache.MapVersion(), "m9");
    EXPECT_EQ(cache.FirmwareVersion(), "f9");
    EXPECT_EQ(cache.Count(kKindMap), 1u);
}

TEST_F(CrcCacheTest, EntryTrustedOnlyWhileSizeAndTimeHold) {
    const std::string file = base + "/x.bin";
    dltest::WriteFile(file, "123456789");
    uint32_t crc = 0;
    // There is no entry yet, so this call reads the file and stores the sum with its size and
    // time.
    ASSERT_TRUE(cache.CachedCheck(file, &crc, kKindFirmware));
    EXPECT_EQ(crc, 0xCBF43926u);

    // Same size and time, different bytes: the entry is trusted (no data is read).
    const platform::FileInfo before = platform::GetFileInfo(file);
    dltest::WriteFile(file, "987654321");
    // Writing the file moved its time, so the old time is put back; both texts are 9 bytes long,
    // so the size agrees already.
    platform::SetFileTimes(file, before.writeTime, before.writeTime, before.writeTime);
    ASSERT_TRUE(cache.CachedCheck(file, &crc, kKindFirmware));
    EXPECT_EQ(crc, 0xCBF43926u);

    // A changed size makes it check again.
    dltest::WriteFile(file, "1234567890");
    ASSERT_TRUE(cache.CachedCheck(file, &crc, kKindFirmware));
    EXPECT_EQ(crc, dltest::Crc("1234567890"));

    // An entry without size and time (older crc.dat) is checked again on first use.
    dltest::WriteFile(dir.Str() + "/D/F_crc.dat",
                      "[MAP]\nVERSION=m\nCOUNT=0\n[FIRMWARE]\nVERSION=f\nCOUNT=1\nFILE_1=/x.bin|1\n");
    ASSERT_TRUE(cache.Load());
    // The stored sum of 1 is wrong on purpose, so the right answer can come only from reading the
    // file.
    ASSERT_TRUE(cache.CachedCheck(file, &crc, kKindFirmware));
    EXPECT_EQ(crc, dltest::Crc("1234567890"));

    EXPECT_FALSE(cache.CachedCheck(base + "/missing", &crc, kKindFirmware));
    // The failed check of the missing file has added no entry; the one counted is x.bin.
    EXPECT_EQ(cache.Count(kKindFirmware), 1u);
}
