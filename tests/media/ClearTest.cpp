// Clearing a medium: the space rule, what is deleted and what stays, read-only entries, links,
// and the clearing worker's report.
#include "MediaTestSupport.h"
#include "media/MediaClear.h"
#include "media/MediaSeams.h"
#include "media/Medium.h"

using namespace mediatest;

namespace {

// Must equal the 64M that the cards are declared with, since the free space expected below is
// worked out from it.
constexpr uint64_t kCapacity = 64ull << 20;

class ClearTest : public MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        m_card = DeclareCard('E', "card", "NAVI", "64M");
    }
    // Fixed to E:. A test for another letter must replace both root and paths, because the paths
    // are full ones that carry the letter.
    media::ClearRequest Request(uint64_t needed) {
        media::ClearRequest r;
        r.root = "E:\\";
        r.paths = media::UpdatePathsOnMedium("E:\\");
        r.neededBytes = needed;
        return r;
    }
    // An old update (1000 + 200 + 30 bytes) beside the user's own file (5 bytes).
    void FillOldUpdate() {
        WriteFile(m_card / "NAVI/ZQ/DATA/map.dat", std::string(1000, 'm'));
        WriteFile(m_card / "swversion/swversion.info", std::string(30, 's'));
        WriteFile(m_card / "VRANO_Navi.apk", std::string(200, 'a'));
        WriteFile(m_card / "MUSIC/song.mp3", "song!");
    }
    fs::path m_card;
};

TEST(ClearPaths, TheSevenUpdatePathsBelowTheRoot) {
    const std::set<std::string> paths = media::UpdatePathsOnMedium("E:\\");
    EXPECT_EQ(paths, (std::set<std::string>{"E:\\CORVEXPLUS", "E:\\CORVEXPLUS_M", "E:\\DATA", "E:\\NAVI",
                                            "E:\\VRANO_Navi.apk", "E:\\swversion", "E:\\vr2_6"}));
}

// The size is added to the caller's total, not stored over it: starting at 7, the folder gives
// 1007 and the single file 1207. A missing path adds nothing and leaves the total as it was.
TEST_F(ClearTest, DirectorySizeCountsFilesBelowAPathAndAFileItself) {
    FillOldUpdate();
    uint64_t total = 7;
    media::DirectorySize("E:\\NAVI", total);
    EXPECT_EQ(total, 1007u);
    media::DirectorySize("E:\\VRANO_Navi.apk", total);
    EXPECT_EQ(total, 1207u);
    media::DirectorySize("E:\\missing", total);
    EXPECT_EQ(total, 1207u);
}

TEST_F(ClearTest, SpaceRuleOnlyASmallerSumRefuses) {
    FillOldUpdate();
    // 1000 + 200 + 30 + 5 = 1235 bytes are in use. Only the first three can be reclaimed, since
    // the song is not below an update path, so the room to be had is the capacity less 5.
    const uint64_t available = kCapacity - 1235; // everything on the card counts as used
    const uint64_t reclaimable = 1230;

    // The refusal has to be tried first, while the old update is still there; the successful call
    // after it deletes those files. One byte over the sum refuses, and the exact sum passes.
    EXPECT_EQ(media::ClearMedia(Request(available + reclaimable + 1)), media::ClearResult::kNotEnoughSpace);
    EXPECT_TRUE(fs::exists(m_card / "NAVI/ZQ/DATA/map.dat")); // a refusal deletes nothing

    EXPECT_EQ(media::ClearMedia(Request(available + reclaimable)), media::ClearResult::kDone);
    for (const char* gone : {"NAVI", "swversion", "VRANO_Navi.apk"})
        EXPECT_FALSE(fs::exists(m_card / gone)) << gone;
    EXPECT_EQ(ReadFile(m_card / "MUSIC/song.mp3"), "song!");
}

TEST_F(ClearTest, MediumWithoutUpdateFoldersDependsOnlyOnFreeSpace) {
    WriteFile(m_card / "MUSIC/song.mp3", "song!");
    // With nothing to reclaim, a need equal to the free space still succeeds. It deletes nothing,
    // so the second call starts from the same 5 used bytes and fails by one byte.
    EXPECT_EQ(media::ClearMedia(Request(kCapacity - 5)), media::ClearResult::kDone);
    EXPECT_EQ(media::ClearMedia(Request(kCapacity - 4)), media::ClearResult::kNotEnoughSpace);
}

TEST_F(ClearTest, UnreadableMediumGivesResultTwo) {
    // Q: is not declared as a drive, so its free space cannot be read. That has its own result,
    // apart from having too little space.
    media::ClearRequest r = Request(1);
    r.root = "Q:\\";
    r.paths = media::UpdatePathsOnMedium("Q:\\");
    EXPECT_EQ(media::ClearMedia(r), media::ClearResult::kNoFreeSpaceInfo);
}

// A tree deeper than the clearing walks cannot be removed whole: the clearing says so instead of
// reporting a cleared medium with the old update's folders still on it.
TEST_F(ClearTest, ATreeTooDeepToRemoveIsNoClearedMedium) {
    FillOldUpdate();
    fs::path deep = m_card / "NAVI";
    // Builds 70 nested folders below NAVI, more than the clearing descends.
    for (int level = 0; level < 70; ++level)
        deep /= "d";
    WriteFile(deep / "bottom.dat", "z");
    EXPECT_EQ(media::ClearMedia(Request(1)), media::ClearResult::kNotCleared);
    // The failure is not undone: the file at the bottom survives, while the version record checked
    // next is already gone.
    EXPECT_TRUE(fs::exists(deep / "bottom.dat"));
    EXPECT_FALSE(fs::exists(m_card / "swversion/swversion.info")) << "the records go first, whatever follows";
    EXPECT_EQ(ReadFile(m_card / "MUSIC/song.mp3"), "song!");
}

TEST_F(ClearTest, ReadOnlyEntriesAreMadeWritableAndDeleted) {
    WriteFile(m_card / "NAVI/ro/file.dat", "x");
    WriteFile(m_card / "NAVI/top.dat", "y");
    fs::permissions(m_card / "NAVI/ro/file.dat", fs::perms::owner_read);
    fs::permissions(m_card / "NAVI/top.dat", fs::perms::owner_read);
    // Done last, because no file could be created in the folder afterwards. Under POSIX rules
    // removing an entry needs write permission on its folder, so making only the files writable
    // would not be enough to delete this tree.
    fs::permissions(m_card / "NAVI/ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(media::DeleteTree("E:\\NAVI", 1), 0);
    EXPECT_FALSE(fs::exists(m_card / "NAVI"));
}

// A result of -1 does not mean that nothing was deleted: given a file, DeleteTree removes it and
// still returns -1, the same value as for a missing path.
TEST_F(ClearTest, DeleteTreeOnAFileOrAMissingPath) {
    WriteFile(m_card / "VRANO_Navi.apk", "apk");
    EXPECT_EQ(media::DeleteTree("E:\\VRANO_Navi.apk", 1), -1);
    EXPECT_FALSE(fs::exists(m_card / "VRANO_Navi.apk"));
    EXPECT_EQ(media::DeleteTree("E:\\missing", 1), -1);

    // Depth 0 empties a folder and keeps it.
    WriteFile(m_card / "DATA/a/b.dat", "b");
    EXPECT_EQ(media::DeleteTree("E:\\DATA", 0), 0);
    EXPECT_TRUE(fs::is_directory(m_card / "DATA"));
    EXPECT_TRUE(fs::is_empty(m_card / "DATA"));
}

// Covers a link inside an update folder and an update path that is itself a link. The size must
// leave out the target too, or the space rule would count bytes that deleting the link does not
// free.
TEST_F(ClearTest, LinksOnTheMediumAreRemovedNotFollowed) {
    WriteFile(Tmp() / "home/user/precious.txt", "keep me");
    fs::create_directories(m_card / "NAVI");
    fs::create_directory_symlink(Tmp() / "home/user", m_card / "NAVI/link");
    fs::create_directory_symlink(Tmp() / "home", m_card / "DATA");
    uint64_t total = 0;
    media::DirectorySize("E:\\NAVI", total);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(media::ClearMedia(Request(1)), media::ClearResult::kDone);
    // symlink_status looks at the link itself. A plain exists follows it, and would also report
    // false for a link left behind with its target gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_card / "DATA")));
    EXPECT_FALSE(fs::exists(m_card / "NAVI"));
    EXPECT_EQ(ReadFile(Tmp() / "home/user/precious.txt"), "keep me");
}

// The worker takes the set to delete from the medium it was handed, when it starts, and deletes
// nothing on another volume that took the medium's letter meanwhile.
TEST_F(ClearTest, WorkerClearsOnlyTheMediumItWasHandedAndHandsItsOutcome) {
    FillOldUpdate();
    // Described while m_card is at E:, before the loop changes what the letter stands for.
    const media::Medium card = media::DescribeMedium("E:\\");
    const fs::path other = Tmp() / "other";
    WriteFile(other / "NAVI/theirs.dat", "theirs");
    const struct {
        const char* what;
        bool swapped;
        uint64_t needed;
        media::ClearResult result;
    } cases[] = {
        {.what = "too little room",
         .swapped = false,
         .needed = kCapacity * 2,
         .result = media::ClearResult::kNotEnoughSpace},
        {.what = "another card at E:",
         .swapped = true,
         .needed = 1000,
         .result = media::ClearResult::kMediumChanged},
        {.what = "the card handed", .swapped = false, .needed = 1000, .result = media::ClearResult::kDone},
    };
    // The order matters: the two refused cases need the old update still in place, and the last
    // one clears it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seams().outcomes.clear();
        // The swapped card has the same letter, label and size and differs only in its folder, so
        // none of those three is enough to recognise the medium.
        Declare("E: " + (c.swapped ? other : m_card).string() + " removable NAVI 64M\n");
        // Starting succeeds even in the cases that are then refused. The worker does the checks,
        // and its result arrives only through the sink, so the test waits for it to end before
        // reading the outcomes.
        ASSERT_TRUE(media::StartMediaClear(card, c.needed, RecordingSink()));
        ASSERT_TRUE(media::MediaClearWorkerSlot().WaitFor(10000));
        const std::vector<media::ClearOutcome> outcomes = Seams().Outcomes<media::ClearOutcome>();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].result, c.result);
    }
    EXPECT_EQ(ReadFile(other / "NAVI/theirs.dat"), "theirs");
    EXPECT_FALSE(fs::exists(m_card / "NAVI"));
    EXPECT_EQ(ReadFile(m_card / "MUSIC/song.mp3"), "song!");

    Seams().downloadState = 1; // a download runs: no clearing
    EXPECT_FALSE(media::StartMediaClear(card, 1, RecordingSink()));
    // A refused start must leave the slot empty, with no worker registered in it.
    EXPECT_FALSE(media::MediaClearWorkerSlot().IsRegistered());
}

} // namespace
