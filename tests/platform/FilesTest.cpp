// Files and folders: listing, errors, atomic writes, mappings, copies with progress, write faults.
#include "platform/Files.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform_test::ReadFile;
using platform_test::TempFolder;
using platform_test::WriteFile;

namespace {

// How many of the file's pages the system holds in its cache (mapping faults nothing in).
size_t ResidentPages(const std::string& path, size_t size) {
    platform::MappedFile map;
    // SIZE_MAX marks a failed open or query, so a failure can't pass for the count of 0 that the
    // cache test expects.
    if (map.Open(path, false) != platform::kOk)
        return SIZE_MAX;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // mincore fills one byte per page, and a partly used last page counts as a page, hence the
    // rounding up. With 4096-byte pages, 4097 bytes need 2 entries.
    std::vector<unsigned char> resident((size + page - 1) / page);
    if (mincore(map.Data(), size, resident.data()) != 0)
        return SIZE_MAX;
    // Only the lowest bit of each byte tells whether the page is resident; the other bits have no
    // defined meaning and are masked off.
    return static_cast<size_t>(
        std::count_if(resident.begin(), resident.end(), [](unsigned char c) { return c & 1; }));
}

// Makes repeatable content in which misplaced blocks show. i * 131 alone repeats every 256 bytes,
// so equal-sized blocks would look alike; i / 977 adds one more every 977 bytes. Byte 0 is 0, for
// example, while byte 1024 is 0 + 1 = 1.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return s;
}

class Files : public ::testing::Test {
  protected:
    // Injected faults outlive the call that sets them, and a failed ASSERT leaves a test early.
    // Clearing both here keeps a fault from reaching the next test.
    void TearDown() override {
        platform::InjectWriteFault(platform::kOk, 0);
        platform::InjectFlushFault(platform::kOk, 0);
    }
    TempFolder m_tmp;
};

TEST_F(Files, ListFolderPutsDotEntriesFirstAndReportsAttributes) {
    fs::create_directories(m_tmp / "dir/sub");
    WriteFile(m_tmp / "dir/a.txt", "12345");
    WriteFile(m_tmp / "dir/ro.txt", "x");
    ASSERT_EQ(platform::SetReadOnly(m_tmp / "dir/ro.txt", true), platform::kOk);
    std::vector<platform::DirEntry> entries;
    ASSERT_EQ(platform::ListFolder(m_tmp / "dir", entries), platform::kOk);
    // The five are the two dot entries, sub, a.txt and ro.txt.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, ".");
    EXPECT_EQ(entries[1].name, "..");
    // Only the dot entries have a fixed place in the listing, so the others are looked up by name.
    std::map<std::string, platform::DirEntry> byName;
    for (const auto& e : entries)
        byName[e.name] = e;
    EXPECT_TRUE(byName["sub"].isDirectory);
    EXPECT_EQ(byName["a.txt"].size, 5u);
    EXPECT_FALSE(byName["a.txt"].readOnly);
    EXPECT_TRUE(byName["ro.txt"].readOnly);
    EXPECT_EQ(platform::ListFolder(m_tmp / "missing", entries), platform::kFileNotFound);
}

TEST_F(Files, ErrorsNameWhatIsMissing) {
    platform::File f;
    // A missing file in an existing folder and a missing folder on the way give different errors,
    // as the next two calls show.
    EXPECT_EQ(f.Open(m_tmp / "nofile", platform::File::kRead), platform::kFileNotFound);
    EXPECT_EQ(f.Open(m_tmp / "nodir/file", platform::File::kCreate), platform::kPathNotFound);
    EXPECT_EQ(f.Open(m_tmp.Str(), platform::File::kRead), platform::kAccessDenied);
    // CreateFolder makes only the last level and fails while a is missing; CreateFolderTree makes
    // the levels in between as well.
    EXPECT_EQ(platform::CreateFolder(m_tmp / "a/b"), platform::kPathNotFound);
    EXPECT_EQ(platform::CreateFolderTree(m_tmp / "a\\b\\c"), platform::kOk); // program separators
    EXPECT_TRUE(platform::IsDirectory(m_tmp / "a/b/c"));
    EXPECT_EQ(platform::CreateFolder(m_tmp / "a"), platform::kAlreadyExists);
    // The folder a still holds b, so it is refused and not removed with its contents.
    EXPECT_EQ(platform::RemoveFolder(m_tmp / "a"), platform::kDirNotEmpty);
    // Deleting a folder through the file call gives the same error as opening a folder as a file.
    EXPECT_EQ(platform::DeleteFile(m_tmp / "a"), platform::kAccessDenied);
}

TEST_F(Files, TimesRoundTripInFileTimeUnits) {
    // File times count 100 ns units from the start of 1601, and this is the Unix epoch on that
    // scale.
    EXPECT_EQ(platform::FileTimeFromUnix(0), 116444736000000000ULL);
    // The second argument is in nanoseconds. 999 ns is less than one second, so it is lost on the
    // way back and the whole seconds must match exactly.
    EXPECT_EQ(platform::UnixFromFileTime(platform::FileTimeFromUnix(1700000000, 999)), 1700000000);
    WriteFile(m_tmp / "t", "x");
    // 123456700 ns is a whole number of 100 ns units, 1234567, so the time can come back without
    // rounding.
    const platform::FileTime when = platform::FileTimeFromUnix(1600000000, 123456700);
    ASSERT_EQ(platform::SetFileTimes(m_tmp / "t", 0, when, when), platform::kOk);
    const platform::FileInfo info = platform::GetFileInfo(m_tmp / "t");
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.writeTime, when);
    EXPECT_NE(info.creationTime, 0u);
    EXPECT_FALSE(platform::GetFileInfo(m_tmp / "none").exists);
}

TEST_F(Files, MappedFileSeesTheWholeFile) {
    // 20000 bytes is not a multiple of the usual 4096-byte page, so Length() must give the file's
    // size and not that of the mapped pages.
    const std::string content = Pattern(20000);
    WriteFile(m_tmp / "m", content);
    platform::MappedFile map;
    ASSERT_EQ(map.Open(m_tmp / "m", false), platform::kOk);
    ASSERT_EQ(map.Length(), content.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(map.Data()), map.Length()), content);
    WriteFile(m_tmp / "empty", "");
    // The same object is opened a second time. mmap refuses a length of 0, so an empty file needs
    // its own path to success with a length of 0.
    EXPECT_EQ(map.Open(m_tmp / "empty", false), platform::kOk);
    EXPECT_EQ(map.Length(), 0u);
}

TEST_F(Files, CopyReportsProgressAndKeepsContentAndTime) {
    // The 17 extra bytes make the last piece a short one. At least four reports are required
    // below, which fits three pieces of 1 MiB and the tail.
    const std::string content = Pattern(3 * 1024 * 1024 + 17);
    WriteFile(m_tmp / "src", content);
    const platform::FileTime when = platform::FileTimeFromUnix(1500000000);
    ASSERT_EQ(platform::SetFileTimes(m_tmp / "src", 0, when, when), platform::kOk);
    std::vector<uint64_t> reports;
    // The first value is the size of the whole file and stays the same; the second is the running
    // total, which must end at that size.
    const auto progress = [&](uint64_t total, uint64_t copied) {
        EXPECT_EQ(total, content.size());
        reports.push_back(copied);
        return platform::CopyReply::Continue;
    };
    ASSERT_EQ(platform::CopyFileWithProgress(m_tmp / "src", m_tmp / "dst", progress), platform::kOk);
    EXPECT_EQ(ReadFile(m_tmp / "dst"), content);
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports.back(), content.size());
    EXPECT_EQ(platform::GetFileInfo(m_tmp / "dst").writeTime, when);
    // The last argument forbids replacing an existing target, and dst is there from the copy
    // above.
    EXPECT_EQ(platform::CopyFileWithProgress(m_tmp / "src", m_tmp / "dst", nullptr, true),
              platform::kFileExists);

    int calls = 0;
    const auto quiet = [&](uint64_t, uint64_t) {
        ++calls;
        // Quiet lets the copy run to its end but asks for no more reports, so a file of several
        // pieces gives exactly one call.
        return platform::CopyReply::Quiet;
    };
    ASSERT_EQ(platform::CopyFileWithProgress(m_tmp / "src", m_tmp / "dst2", quiet), platform::kOk);
    EXPECT_EQ(calls, 1);
}

TEST_F(Files, StoppedOrFailedCopyLeavesNoTarget) {
    const std::string content = Pattern(3 * 1024 * 1024);
    WriteFile(m_tmp / "src", content);
    // Stop ends the copy with kCancelled, and the part already written must be removed.
    const auto stop = [](uint64_t, uint64_t) { return platform::CopyReply::Stop; };
    EXPECT_EQ(platform::CopyFileWithProgress(m_tmp / "src", m_tmp / "dst", stop), platform::kCancelled);
    EXPECT_FALSE(platform::PathExists(m_tmp / "dst"));

    // The fault strikes after 1 MiB + 5 bytes, when part of the target has already been written
    // and there is something to clean up.
    platform::InjectWriteFault(platform::kDiskFull, 1024 * 1024 + 5);
    EXPECT_EQ(platform::CopyFileWithProgress(m_tmp / "src", m_tmp / "dst", nullptr), platform::kDiskFull);
    EXPECT_FALSE(platform::PathExists(m_tmp / "dst"));
    // The fault is cleared first so that the refusal below comes from the copy itself and not from
    // an injected error.
    platform::InjectWriteFault(platform::kOk, 0);

    // Copying a file onto itself must not truncate it.
    EXPECT_NE(platform::CopyFileWithProgress(m_tmp / "src", m_tmp / "./src", nullptr), platform::kOk);
    // The two paths differ as text but name the same file, so comparing strings would not be
    // enough. Opening the target for writing first would have emptied the source.
    EXPECT_EQ(ReadFile(m_tmp / "src"), content);
}

TEST_F(Files, AFailedFlushFailsTheCopyAndLeavesNoTarget) {
    WriteFile(m_tmp / "src", Pattern(4096));
    // The second argument is the number of flushes that succeed before the fault; with 0 the first
    // one fails. The data itself was written without error, so only the flush result can fail this
    // copy.
    platform::InjectFlushFault(platform::kWriteFault, 0);
    EXPECT_EQ(platform::CopyFileWithProgress(m_tmp / "src", m_tmp / "dst", nullptr), platform::kWriteFault);
    EXPECT_FALSE(platform::PathExists(m_tmp / "dst"));
}

// Deferred flushes: every copy of a batch is complete and in place before the flush, and the flush
// answers for each file in copy order; only the file whose flush failed is removed.
TEST_F(Files, AFlushBatchReportsEachFileAndRemovesTheOnesThatFailed) {
    // The sizes cover a small file, an empty one and one longer than 2 MiB.
    const std::vector<std::string> contents{Pattern(100), "", Pattern(2 * 1024 * 1024 + 3)};
    platform::FlushBatch batch;
    for (size_t i = 0; i < contents.size(); ++i) {
        const std::string src = m_tmp / ("src" + std::to_string(i));
        WriteFile(src, contents[i]);
        std::vector<uint64_t> reports;
        const auto progress = [&](uint64_t, uint64_t copied) {
            reports.push_back(copied);
            return platform::CopyReply::Continue;
        };
        ASSERT_EQ(platform::CopyFileWithProgress(src, m_tmp / ("dst" + std::to_string(i)), progress, batch),
                  platform::kOk);
        // An empty file has no piece to report, so its progress callback is not called at all.
        EXPECT_EQ(reports.empty(), contents[i].empty());
        EXPECT_EQ(ReadFile(m_tmp / ("dst" + std::to_string(i))), contents[i]);
    }
    EXPECT_EQ(batch.Count(), 3u);
    // The empty file counts as a file but adds no bytes: 100 + 0 + 2097155 = 2097255.
    EXPECT_EQ(batch.Bytes(), contents[0].size() + contents[2].size());
    // A failed copy never joins the batch.
    EXPECT_EQ(platform::CopyFileWithProgress(m_tmp / "missing", m_tmp / "dst9", nullptr, batch),
              platform::kFileNotFound);
    EXPECT_EQ(batch.Count(), 3u);

    // One flush succeeds and the next fails, which hits dst1. The flush must still go on to dst2
    // instead of stopping at the error.
    platform::InjectFlushFault(platform::kWriteFault, 1);
    EXPECT_EQ(batch.Flush(),
              (std::vector<platform::Error>{platform::kOk, platform::kWriteFault, platform::kOk}));
    // Flushing empties the batch even when a file failed, so the same batch can be flushed again
    // and then has nothing to answer for.
    EXPECT_EQ(batch.Count(), 0u);
    EXPECT_EQ(ReadFile(m_tmp / "dst0"), contents[0]);
    EXPECT_FALSE(platform::PathExists(m_tmp / "dst1"));
    EXPECT_EQ(ReadFile(m_tmp / "dst2"), contents[2]);
    EXPECT_TRUE(batch.Flush().empty());
}

TEST_F(Files, WriteFaultStopsAtTheGivenByte) {
    platform::File f;
    ASSERT_EQ(f.Open(m_tmp / "w", platform::File::kCreate), platform::kOk);
    // The fault allows 1000 bytes in total over successive writes. The first write uses 600; the
    // second gets its first 400 bytes in and then fails, which leaves the size at 1000.
    platform::InjectWriteFault(platform::kDiskFull, 1000);
    const std::string data = Pattern(4000);
    EXPECT_EQ(f.Write(data.data(), 600), platform::kOk);
    EXPECT_EQ(f.Write(data.data(), 600), platform::kDiskFull);
    EXPECT_EQ(f.Size(), 1000u);
    // The fault stays in force after it has struck, so even a single further byte is refused.
    EXPECT_EQ(f.Write(data.data(), 1), platform::kDiskFull);
}

TEST_F(Files, AtomicWriteKeepsTheOldFileOnFailure) {
    ASSERT_EQ(platform::WriteFileAtomic(m_tmp / "s.ini", "old"), platform::kOk);
    // Two bytes of the new content are written before the failure, so writing straight into s.ini
    // would have destroyed the old text.
    platform::InjectWriteFault(platform::kDiskFull, 2);
    EXPECT_EQ(platform::WriteFileAtomic(m_tmp / "s.ini", "new content"), platform::kDiskFull);
    platform::InjectWriteFault(platform::kOk, 0);
    std::string text;
    ASSERT_EQ(platform::ReadFileToString(m_tmp / "s.ini", text), platform::kOk);
    EXPECT_EQ(text, "old");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(m_tmp.Path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u); // no temporary left behind
    // The third argument limits how many bytes are read, and a longer file is cut without an
    // error.
    ASSERT_EQ(platform::ReadFileToString(m_tmp / "s.ini", text, 2), platform::kOk);
    EXPECT_EQ(text, "ol");
}

// A run killed while writing leaves its temporary behind; the next start removes it, but never
// one of a process that still runs (it may be writing right now) nor any other name.
TEST_F(Files, TemporariesOfKilledRunsAreRemoved) {
    // 2147483647 lies above the highest process id Linux hands out, so no running process can own
    // it.
    const std::string self = std::to_string(getpid()), gone = "2147483647";
    // The value tells whether the file must be removed. That takes a non-empty name, .tmp-, the id
    // of a process that is gone, a dash and a counter of digits only. The kept names each break
    // one of these conditions: a living owner, no suffix, no counter, a letter in the counter or
    // nothing before .tmp-.
    const std::map<std::string, bool> files = {
        {"F_crc.dat.tmp-" + gone + "-0", true},
        {"F_version.json.tmp-" + gone + "-12", true},
        {"F_crc.dat.tmp-" + self + "-3", false},
        {"F_crc.dat.tmp-1-0", false}, // init runs for ever
        {"F_crc.dat", false},
        {"notes.tmp-" + gone, false},
        {"x.tmp-" + gone + "-1a", false},
        {".tmp-" + gone + "-1", false},
    };
    for (const auto& [name, removed] : files)
        WriteFile(m_tmp / name, "x");
    // A folder is left alone even though its name fits the pattern.
    fs::create_directory(m_tmp / ("dir.tmp-" + gone + "-0"));
    EXPECT_EQ(platform::RemoveStaleTemporaries(m_tmp.Str()), 2);
    for (const auto& [name, removed] : files)
        EXPECT_EQ(fs::exists(m_tmp / name), !removed) << name;
    EXPECT_TRUE(fs::is_directory(m_tmp / ("dir.tmp-" + gone + "-0")));
    // A missing folder is not an error; there is just nothing to remove.
    EXPECT_EQ(platform::RemoveStaleTemporaries(m_tmp / "missing"), 0);
}

TEST_F(Files, MoveReplacesTheTarget) {
    WriteFile(m_tmp / "a", "A");
    // The target already exists with other content, which must neither stop the move nor survive
    // it.
    WriteFile(m_tmp / "b", "B");
    ASSERT_EQ(platform::MoveFile(m_tmp / "a", m_tmp / "b"), platform::kOk);
    EXPECT_EQ(ReadFile(m_tmp / "b"), "A");
    EXPECT_FALSE(platform::PathExists(m_tmp / "a"));
}

// A read-back check must read the device, not what the cache still holds of the written file.
TEST_F(Files, DroppedPagesAreReadFromTheDeviceAgain) {
    struct statfs where {};
    ASSERT_EQ(statfs(m_tmp.Path().c_str(), &where), 0);
    // Pages in tmpfs are the only copy of the data and can't be dropped, so the count would not
    // reach 0 there.
    if (where.f_type == 0x01021994) // tmpfs: its cache is its storage
        GTEST_SKIP() << "the temporary folder is in memory";
    const std::string data = Pattern(4 << 20);
    WriteFile(m_tmp / "card.bin", data);
    platform::File f;
    ASSERT_EQ(f.Open(m_tmp / "card.bin", platform::File::kRead), platform::kOk);
    // This shows that the pages were cached to begin with; otherwise the 0 after the drop would
    // prove nothing.
    ASSERT_GT(ResidentPages(m_tmp / "card.bin", data.size()), 0u);
    ASSERT_EQ(f.DropCachedPages(), platform::kOk);
    // Linux doesn't discard pages that are still waiting to be written, so reaching 0 requires
    // that the new data has gone to the device.
    EXPECT_EQ(ResidentPages(m_tmp / "card.bin", data.size()), 0u);
    std::string back(data.size(), '\0');
    size_t got = 0;
    ASSERT_EQ(f.Read(back.data(), back.size(), &got), platform::kOk);
    EXPECT_EQ(got, data.size());
    EXPECT_TRUE(back == data);
    // A File that was never opened has nothing to drop and reports an invalid handle.
    EXPECT_EQ(platform::File().DropCachedPages(), platform::kInvalidHandle);
}

} // namespace
