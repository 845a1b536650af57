// The resource pack reader: both directory forms, lookups, use counts and owner slots, the
// override folder, raw reads, Close, the application hooks, and damaged packs.
#include "uikit/res/UIRES.h"
#include "ResTestSupport.h"
#include "images/XimgConvert.h"
#include "uikit/res/UiPackWriter.h"
#include "uikit/res/UiResourceHooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Stands in for a holder of a pack image and counts how often the pack tells it that the image is
// gone. The pack records the address of an owner, so an owner must release its images, or the pack
// must be closed, before the owner is destroyed.
struct CountingOwner final : UIRES_OWNER {
    int forgotten = 0;
    void ForgetPackImage() override { ++forgotten; }
};

// One entry of each type, with "photo" before "notes" on purpose: a named pack sorts them to 3 and
// 2, while a pack without names keeps them at 2 and 3.
std::vector<UiPackSource> SampleSources() {
    return {
        {"bg", UIRES_BMP, ReadData("rgb24.bmp")},
        {"btn", UIRES_PNG, ReadData("rgba.png")},
        {"photo", UIRES_JPEG, ReadData("baseline.jpg")},
        {"notes", UIRES_RAW, "plain bytes"},
    };
}

std::string BuildPack(std::vector<UiPackSource> sources, UiPackOptions options = {}) {
    std::string pack, why;
    // A failed build is reported with the writer's own reason, but the function still returns, so
    // the test goes on with whatever `pack` holds.
    EXPECT_TRUE(BuildUiPack(std::move(sources), options, &pack, &why)) << why;
    return pack;
}

// Overwrites four bytes in place, low byte first. All of `at` to `at + 3` must lie inside the
// string, as nothing here extends it.
void PutLe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// Gives each test its own folder and a closed reader. Members are destroyed in reverse order, so
// the reader goes before the folder that holds its file. Owners declared in a test body die before
// the fixture's reader does, which is why the tests release them or call Close first.
class UiresTest : public testing::Test {
  protected:
    // Writes the pack bytes to a file and opens it.
    void OpenPack(const std::string& bytes, int expected = 1) {
        m_path = m_folder / "pack.uib";
        WriteFile(m_path, bytes);
        // ASSERT in a helper leaves only the helper, so the test body continues after a failed
        // open.
        ASSERT_EQ(m_pack.Open(m_path), expected);
    }

    TempFolder m_folder;
    std::string m_path;
    UIRES m_pack;
};

TEST_F(UiresTest, NamedPackFindsEveryEntryAndDecodesEachType) {
    UiPackOptions options;
    options.headerA = 0x11223344;
    options.headerB = 7;
    OpenPack(BuildPack(SampleSources(), options));
    ASSERT_EQ(m_pack.Count(), 4);
    EXPECT_EQ(m_pack.HeaderWordA(), 0x11223344u);
    EXPECT_EQ(m_pack.HeaderWordB(), 7u);
    // The writer sorted the names: bg, btn, notes, photo.
    const struct {
        const char* name;
        int type;
        int width;
        int format;
    } expected[] = {{.name = "bg", .type = UIRES_BMP, .width = 5, .format = XIMG_BGR},
                    {.name = "btn", .type = UIRES_PNG, .width = 5, .format = XIMG_RGBA},
                    {.name = "notes", .type = UIRES_RAW, .width = 0, .format = 0},
                    {.name = "photo", .type = UIRES_JPEG, .width = 16, .format = XIMG_RGB}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(m_pack.FindByName(expected[i].name), i);
        EXPECT_STREQ(m_pack.NameOf(i), expected[i].name);
        EXPECT_EQ(m_pack.TypeOf(i), expected[i].type);
        // A null owner is allowed: the load is served without anyone to notify, and the matching
        // release also passes null.
        const XIMG* img = m_pack.LoadImage(i, nullptr, 0);
        if (expected[i].type == UIRES_RAW) {
            // A raw entry has no picture, so nothing was loaded and the loop skips the release.
            EXPECT_EQ(img, nullptr);
            continue;
        }
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->width, expected[i].width);
        EXPECT_EQ(img->format, expected[i].format);
        m_pack.ReleaseImage(i, nullptr);
    }
    // Index 2 is "notes" after sorting, and "plain bytes" has 11 characters.
    EXPECT_EQ(m_pack.SizeOf(2), 11u);
    // Zero again because each successful load in the loop was paired with a release.
    EXPECT_EQ(m_pack.LoadedCount(), 0);
}

TEST_F(UiresTest, PackWithoutNamesWorksByNumberOnly) {
    UiPackOptions options;
    options.withNames = false;
    OpenPack(BuildPack(SampleSources(), options));
    ASSERT_EQ(m_pack.Count(), 4);
    EXPECT_FALSE(m_pack.HasNames());
    // Without names a lookup misses even for an entry that was packed, so callers of such a pack
    // must know the numbers.
    EXPECT_EQ(m_pack.FindByName("bg"), -1);
    EXPECT_EQ(m_pack.NameOf(0), nullptr);
    // Entries keep the given order in the 12-byte form.
    EXPECT_EQ(m_pack.TypeOf(0), UIRES_BMP);
    // Index 2 is the JPEG here, where the named pack has the raw entry.
    EXPECT_EQ(m_pack.TypeOf(2), UIRES_JPEG);
    EXPECT_EQ(m_pack.SizeOf(3), 11u);
    const XIMG* photo = m_pack.LoadImage(2, nullptr, 0);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->width, 16);
    const XIMG* bg = m_pack.LoadImage(0, nullptr, 0);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->format, XIMG_BGR);
}

TEST_F(UiresTest, LookupIsBytewiseCaseSensitiveAndMissesOutsideTheRange) {
    const std::string png = ReadData("rgb.png");
    std::vector<UiPackSource> sources;
    // "\xEC\x9D\xB4" (a Korean syllable in UTF-8) sorts after every ASCII name as unsigned bytes.
    for (const char* name : {"b", "d", "Z", "f", "\xEC\x9D\xB4", "h", "j"}) {
        // All entries share the same picture because only the lookup matters here.
        sources.push_back({name, UIRES_PNG, png});
    }
    OpenPack(BuildPack(sources));
    // Byte order puts "Z" (0x5A) before "b" (0x62) and 0xEC last. Comparing as signed char would
    // make 0xEC negative and place it first, so a search that relies on the order would miss
    // names.
    const char* sorted[] = {"Z", "b", "d", "f", "h", "j", "\xEC\x9D\xB4"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(m_pack.FindByName(sorted[i]), i) << i;
    }
    // The misses cover a name before the first entry ("A"), gaps between entries ("c", "zz"), the
    // wrong case ("B", "z"), the empty name, a prefix of a stored name ("\xEC") and stored names
    // with something added ("jj" and the syllable plus \x01).
    for (const char* missing : {"A", "zz", "c", "B", "z", "", "\xEC", "\xEC\x9D\xB4\x01", "jj"}) {
        EXPECT_EQ(m_pack.FindByName(missing), -1) << missing;
    }
}

TEST_F(UiresTest, SharedImageIsDecodedOnceAndFreedByTheLastRelease) {
    OpenPack(BuildPack(SampleSources()));
    CountingOwner first, second;
    const XIMG* a = m_pack.LoadImage(1, &first, 0);
    const XIMG* b = m_pack.LoadImage(1, &second, 0);
    ASSERT_NE(a, nullptr);
    // The same pointer comes back for both owners: the second load adds a user to the decoded
    // image instead of making another one.
    ASSERT_EQ(a, b);
    // The entry pointer is read again after each load and release below, so it has to stay valid
    // while the pack is open.
    const UIRES_ENTRY* entry = m_pack.Entry(1);
    EXPECT_EQ(entry->useCount, 2);
    EXPECT_EQ(m_pack.LoadedCount(), 1);
    EXPECT_EQ(entry->owners[0], &first);
    EXPECT_EQ(entry->owners[1], &second);

    m_pack.ReleaseImage(1, &first);
    EXPECT_EQ(entry->useCount, 1);
    EXPECT_TRUE(entry->image.HasPixels());
    // Slot 0 is emptied and the second owner stays in slot 1; the remaining owners are not moved
    // up.
    EXPECT_EQ(entry->owners[0], nullptr);
    EXPECT_EQ(entry->owners[1], &second);

    m_pack.ReleaseImage(1, &second);
    EXPECT_EQ(entry->useCount, 0);
    EXPECT_FALSE(entry->image.HasPixels());
    EXPECT_EQ(m_pack.LoadedCount(), 0);

    ASSERT_NE(m_pack.LoadImage(1, &first, 0), nullptr); // decoded again
    EXPECT_TRUE(entry->image.HasPixels());
    EXPECT_EQ(m_pack.LoadedCount(), 1);
    m_pack.ReleaseImage(1, &first); // owners give their images back before they go
}

TEST_F(UiresTest, ReleasingAnUnusedEntryChangesNothingElse) {
    OpenPack(BuildPack(SampleSources()));
    CountingOwner owner;
    ASSERT_NE(m_pack.LoadImage(0, &owner, 0), nullptr);
    ASSERT_NE(m_pack.LoadImage(1, &owner, 0), nullptr);
    m_pack.ReleaseImage(1, &owner);
    // The use count is already 0 and must not go negative. The loaded count must not drop a second
    // time either, or it would read 0 while entry 0 still holds its image.
    m_pack.ReleaseImage(1, &owner); // one release too many
    m_pack.ReleaseImage(3, &owner); // never loaded
    // Valid indices are 0 to 3, so this one must be ignored.
    m_pack.ReleaseImage(99, &owner);
    EXPECT_EQ(m_pack.LoadedCount(), 1);
    EXPECT_EQ(m_pack.Entry(0)->useCount, 1);
    EXPECT_TRUE(m_pack.Entry(0)->image.HasPixels());
    m_pack.ReleaseImage(0, &owner);
}

TEST_F(UiresTest, EleventhUserIsServedButNotRecordedAndCloseTellsTheRecordedOnes) {
    OpenPack(BuildPack(SampleSources()));
    // Created at full size because the pack keeps the addresses: growing the vector later could
    // move the owners and leave the slots dangling.
    std::vector<CountingOwner> owners(11);
    std::vector<XIMG> copies;
    for (CountingOwner& owner : owners) {
        const XIMG* img = m_pack.LoadImage(0, &owner, 0);
        ASSERT_NE(img, nullptr);
        copies.push_back(*img);
    }
    const UIRES_ENTRY* entry = m_pack.Entry(0);
    // The count includes all eleven users although only the first ten have a slot, so the image is
    // not freed while an unrecorded user still holds it.
    EXPECT_EQ(entry->useCount, 11);
    for (int i = 0; i < UIRES_OWNER_SLOTS; ++i) {
        EXPECT_EQ(entry->owners[i], &owners[static_cast<size_t>(i)]);
    }
    // Closing with eleven uses outstanding is allowed. Each recorded owner is told once, and the
    // eleventh hears nothing.
    m_pack.Close();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(owners[static_cast<size_t>(i)].forgotten, 1) << i;
    }
    EXPECT_EQ(owners[10].forgotten, 0);
    EXPECT_FALSE(m_pack.IsOpen());
    EXPECT_EQ(m_pack.Count(), 0);
    EXPECT_EQ(m_pack.LoadedCount(), 0);
    // After Close the old indices must give null and 0, not reach into the former directory.
    EXPECT_EQ(m_pack.LoadImage(0, nullptr, 0), nullptr);
    EXPECT_EQ(m_pack.SizeOf(0), 0u);
    // A copy that was not told (the eleventh) still reads valid pixels after Close.
    EXPECT_EQ(XimgToRgba(copies[10]).size(), 5u * 3u * 4u);
    m_pack.Close(); // safe on a closed reader
}

TEST_F(UiresTest, KeptImagesStayCachedWithoutStaleOwners) {
    OpenPack(BuildPack(SampleSources()));
    // In this mode the last release keeps the pixels, so the loaded count stays at 1, but the
    // owner's slot is still cleared.
    m_pack.SetKeepDecoded(true);
    // Held by pointer so that the owner can be destroyed in the middle of the test, while the pack
    // still caches its image.
    auto owner = std::make_unique<CountingOwner>();
    ASSERT_NE(m_pack.LoadImage(1, owner.get(), 0), nullptr);
    m_pack.ReleaseImage(1, owner.get());
    EXPECT_TRUE(m_pack.Entry(1)->image.HasPixels());
    EXPECT_EQ(m_pack.LoadedCount(), 1);
    EXPECT_EQ(m_pack.Entry(1)->owners[0], nullptr);
    owner.reset(); // the handle is gone; Close must not reach it
    CountingOwner later;
    ASSERT_NE(m_pack.LoadImage(1, &later, 0), nullptr); // served from the cache
    EXPECT_EQ(m_pack.LoadedCount(), 1);
    m_pack.Close();
    // The new owner took the place of the destroyed one and is told by Close, even though its load
    // came from the cache.
    EXPECT_EQ(later.forgotten, 1);
}

TEST_F(UiresTest, SecondOpenKeepsTheFirstPack) {
    OpenPack(BuildPack(SampleSources()));
    const std::string other = m_folder / "other.uib";
    WriteFile(other, BuildPack({{"only", UIRES_PNG, ReadData("rgb.png")}}));
    // Open on an open reader returns 1 but changes nothing: the count stays 4, not 1. The result
    // therefore means that a pack is open, not that this path was read, and switching packs needs
    // Close first.
    EXPECT_EQ(m_pack.Open(other), 1);
    EXPECT_EQ(m_pack.Count(), 4);
    m_pack.Close();
    EXPECT_EQ(m_pack.Open(other), 1);
    EXPECT_EQ(m_pack.Count(), 1);
}

TEST_F(UiresTest, DamagedImageEntryFailsAndStaysUnloaded) {
    std::string notBmp = ReadData("rgb24.bmp");
    notBmp[0] = 'X';
    std::string shortPng = ReadData("rgb.png");
    shortPng.resize(shortPng.size() / 2);
    // Each entry fails for its own reason: a wrong BMP magic, half a PNG, four bytes that are no
    // JPEG, and a whole PNG stored under type 7. The last shows that the stored type decides,
    // since the bytes alone would decode.
    OpenPack(BuildPack({{"a", UIRES_BMP, notBmp},
                        {"b", UIRES_PNG, shortPng},
                        {"c", UIRES_JPEG, "nope"},
                        {"d", 7, ReadData("rgb.png")}}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_pack.LoadImage(i, nullptr, 0), nullptr) << i;
        EXPECT_EQ(m_pack.LoadImage(i, nullptr, 0), nullptr) << i; // retried, fails again
        // A failed load must not count as a use, because the caller got no image and will not
        // release one.
        EXPECT_EQ(m_pack.Entry(i)->useCount, 0);
    }
    EXPECT_EQ(m_pack.LoadedCount(), 0);
    // The pack has entries 0 to 3, so -1 and 4 are the nearest indices outside it.
    EXPECT_EQ(m_pack.LoadImage(-1, nullptr, 0), nullptr);
    EXPECT_EQ(m_pack.LoadImage(4, nullptr, 0), nullptr);
}

TEST_F(UiresTest, EntryDataBeyondTheFileIsNeverRead) {
    std::string pack = BuildPack({{"a", UIRES_PNG, ReadData("rgb.png")}, {"b", UIRES_RAW, "raw"}});
    // Directory records start at 28; data size of entry 0 at 28 + 12, data offset of entry 1 at 44 + 8.
    PutLe32(pack, 40, 0xFFFFFF00u);
    // Entry 1 now starts at the file's last byte and claims 2 bytes, so it ends one byte too far.
    // The size patched for entry 0 is so large that offset plus size wraps in 32 bits for offsets
    // from 256 up, so a range check must not rely on that sum.
    PutLe32(pack, 52, static_cast<uint32_t>(pack.size()) - 1);
    PutLe32(pack, 56, 2);
    // The pack still opens: entry data ranges matter when an entry is loaded or read, not at Open.
    OpenPack(pack);
    EXPECT_EQ(m_pack.LoadImage(0, nullptr, 0), nullptr);
    // The preset value shows that a failed read sets the size to 0 and does not leave the old
    // number.
    uint32_t size = 123;
    EXPECT_EQ(m_pack.ReadRaw("b", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(UiresTest, ReadRawGivesStoredBytesAndBmpAsPackedDib) {
    const std::string bmp = ReadData("rgb24.bmp");
    const std::string png = ReadData("rgb.png");
    // Extra bytes behind the BMP inside its entry must not count as DIB bytes.
    OpenPack(BuildPack({{"bmp", UIRES_BMP, bmp + "tail"},
                        {"png", UIRES_PNG, png},
                        {"raw", UIRES_RAW, "xyz"},
                        {"jpg", UIRES_JPEG, ReadData("baseline.jpg")}}));
    uint32_t size = 0;
    // The returned buffer belongs to the caller, and each assignment to `raw` below frees the
    // previous one.
    std::unique_ptr<uint8_t[]> raw = m_pack.ReadRaw("raw", &size);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw.get()), size), "xyz");
    raw = m_pack.ReadRaw("png", &size);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw.get()), size), png);
    raw = m_pack.ReadRaw("bmp", &size);
    ASSERT_NE(raw, nullptr);
    // The result starts after the 14-byte file header, at the info header, and stops at the end of
    // the BMP itself without the added "tail".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw.get()), size), bmp.substr(14));
    // A JPEG entry is refused although it exists, and the size left from the BMP read is reset to
    // 0.
    EXPECT_EQ(m_pack.ReadRaw("jpg", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(m_pack.ReadRaw("missing", &size), nullptr);
    m_pack.Close();
    EXPECT_EQ(m_pack.ReadRaw("raw", &size), nullptr);
}

TEST_F(UiresTest, DamagedPacksDoNotOpen) {
    const std::string good = BuildPack(SampleSources());
    // Each call patches a new copy of the good pack, so every case differs from it in one field.
    auto with = [&](size_t at, uint32_t value) {
        std::string s = good;
        PutLe32(s, at, value);
        return s;
    };
    std::string badMagic = good;
    badMagic[6] = '3';
    // The patched offsets are the entry count at 16, the names block's offset at 20 and its size
    // at 24, and the first record's name offset at 28. The short directory keeps 28 + 32 = 60
    // bytes, the header and two of the four records.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {.what = "empty file", .bytes = ""},
        {.what = "wrong magic", .bytes = badMagic},
        {.what = "short header", .bytes = good.substr(0, 20)},
        {.what = "directory beyond the file", .bytes = with(16, 1000)},
        {.what = "huge entry count", .bytes = with(16, 0xFFFFFFFFu)},
        {.what = "short directory", .bytes = good.substr(0, 28 + 16 * 2)},
        {.what = "names block beyond the file", .bytes = with(20, static_cast<uint32_t>(good.size()))},
        {.what = "names size beyond the file", .bytes = with(24, 0x7FFFFFFF)},
        {.what = "name offset outside the names block", .bytes = with(28, 5000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new reader per case, because an open one would ignore the next Open and still return
        // 1.
        UIRES pack;
        const std::string path = m_folder / "damaged.uib";
        WriteFile(path, c.bytes);
        EXPECT_EQ(pack.Open(path), 0);
        EXPECT_FALSE(pack.IsOpen());
        // A failed Open must leave no part of the directory behind, even when the damage lies
        // after some valid records.
        EXPECT_EQ(pack.Count(), 0);
    }
    UIRES pack;
    EXPECT_EQ(pack.Open(m_folder / "missing.uib"), 0);
}

TEST_F(UiresTest, OverrideFolderServesPngBeforeBmp) {
    const std::string skin = m_folder / "skin";
    std::filesystem::create_directories(skin);
    WriteFile(skin + "/btn.png", ReadData("rgba.png"));
    WriteFile(skin + "/bg.bmp", ReadData("rgb24.bmp"));
    WriteFile(skin + "/both.png", ReadData("rgb.png"));
    // The two files differ in kind so that the format tells which was used: XIMG_RGB for the PNG,
    // XIMG_PAL for the BMP.
    WriteFile(skin + "/both.bmp", ReadData("pal8.bmp"));
    std::string broken = ReadData("rgb.png");
    broken.resize(40);
    WriteFile(skin + "/broken.png", broken);
    // A good BMP next to the damaged PNG. The expected result is still nothing, so a PNG that
    // fails to decode does not fall back to the BMP.
    WriteFile(skin + "/broken.bmp", ReadData("rgb24.bmp"));

    // The folder is found by dropping the extension of the pack path: "skin.uib" leads to "skin".
    ASSERT_EQ(m_pack.Open(m_folder / "skin.uib"), 1); // the pack file itself need not exist
    EXPECT_TRUE(m_pack.InOverrideMode());
    EXPECT_EQ(m_pack.LoadImage(0, nullptr, 0), nullptr); // no name looked up yet

    const struct {
        const char* name;
        int format; // −1: nothing
    } cases[] = {{.name = "btn", .format = XIMG_RGBA},
                 {.name = "bg", .format = XIMG_BGR},
                 {.name = "both", .format = XIMG_RGB},
                 {.name = "broken", .format = -1},
                 {.name = "missing", .format = -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every lookup gives the same index here, even for "missing", so the result does not prove
        // that a file exists. The lookup picks the name for the next load.
        EXPECT_EQ(m_pack.FindByName(c.name), UIRES::kOverrideIndex);
        // The index is ignored in this mode, as 12345 shows. The load serves the name looked up
        // last, so another lookup in between would change the picture.
        const XIMG* img = m_pack.LoadImage(12345, nullptr, 0);
        if (c.format < 0) {
            EXPECT_EQ(img, nullptr);
            continue;
        }
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->format, c.format);
        XIMG copy = *img; // the caller's own image
        m_pack.ReleaseImage(12345, nullptr);
        EXPECT_EQ(copy.width, 5);
    }
    m_pack.Close();
    EXPECT_FALSE(m_pack.InOverrideMode());
}

TEST_F(UiresTest, ApplicationHooksUseOneBasedNumbers) {
    OpenPack(BuildPack(SampleSources()));
    UIRES_SetAppPack(&m_pack);
    CountingOwner owner;
    // Number 0 means no image and must not turn into index -1; number 5 is one past the four
    // entries.
    EXPECT_EQ(UIRES_AppLoadImage(0, &owner, 0), nullptr);
    EXPECT_EQ(UIRES_AppDescribe(0), nullptr);
    EXPECT_EQ(UIRES_AppDescribe(5), nullptr);
    // Application numbers are one higher than pack indices, so number 2 is entry 1, "btn".
    EXPECT_EQ(UIRES_AppDescribe(2), m_pack.Entry(1));
    const XIMG* img = UIRES_AppLoadImage(2, &owner, 0);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img, &m_pack.Entry(1)->image);
    EXPECT_EQ(m_pack.Entry(1)->owners[0], &owner);
    UIRES_AppReleaseImage(0, &owner); // nothing
    EXPECT_EQ(m_pack.Entry(1)->useCount, 1);
    UIRES_AppReleaseImage(2, &owner);
    EXPECT_EQ(m_pack.Entry(1)->useCount, 0);
    // The hooks refer to the fixture's own reader, so it has to be unset before the fixture is
    // destroyed, or later calls would reach a dead object.
    UIRES_SetAppPack(nullptr);
    EXPECT_EQ(UIRES_AppLoadImage(2, &owner, 0), nullptr);
}

} // namespace
