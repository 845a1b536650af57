#pragma once
// The rules of one file-list answer of the service ({"files":[{"path", "modified_date", "size",
// "crc"}, …]}), shared by the download, which fetches the lists, and the medium check, which reads
// the copy the download kept. One set of rules, so that what one side takes the other takes too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace download {

// The most files one list may name: far above any real update, low enough that a hostile list
// cannot make the store and its crc.dat grow without bound.
constexpr unsigned kMaxListEntries = 100000;

struct ListedFile {
    std::string path;   // as listed; of an unusable entry what could be read of it ("" when none)
    uint64_t stamp = 0; // "modified_date" as listed
    uint64_t size = 0;
    uint32_t crc = 0; // 0: the list gives none
    // Why the entry cannot be used (null when it can). Such an entry stays in the update and fails
    // it: dropping it would let a clearing delete the file while nothing copies it back.
    const char* fault = nullptr;
};

// The entries of an answer, in order; nullopt when the answer is no update list: not JSON, nested
// too deep, without a "files" array, naming no file at all or more than kMaxListEntries. A list of
// nothing is never an update: it would end with a cleared medium that got nothing.
std::optional<std::vector<ListedFile>> ReadListAnswer(std::string_view answer);

// The names of one update's lists (map and firmware go to the same medium), as the medium's FAT
// file system sees them: without regard to letter case or to the kind of separator.
class ListedNames {
  public:
    enum class Seen {
        kNew,
        kRepeat, // the same file listed again: counted once
        kClash,  // another file under a name the medium takes for the same one
    };
    Seen Add(const ListedFile& file);
    void Clear() { m_files.clear(); }

  private:
    struct Known {
        std::string path;
        uint64_t size;
        uint32_t crc;
    };
    std::unordered_map<std::string, Known> m_files; // by folded name
};

} // namespace download
