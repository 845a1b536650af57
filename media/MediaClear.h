#pragma once
// Clearing the medium: deleting only the folders and the file an update consists of, when the
// medium then has room for the new update. The clearing worker hands a ClearOutcome to the sink it
// was started with.
#include "media/MediaOutcomes.h"
#include "media/Medium.h"
#include "media/WorkerSlot.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace media {

// The seven names below the medium's root that make up an update.
constexpr const char* kUpdatePathNames[] = {"DATA",         "NAVI",      "vr2_6",         "CORVEXPLUS",
                                            "CORVEXPLUS_M", "swversion", "VRANO_Navi.apk"};
// root joined with each name (root "E:\\" → "E:\\DATA", …), sorted.
std::set<std::string> UpdatePathsOnMedium(std::string_view root);

struct ClearRequest {
    std::string root;            // "E:\\"
    std::set<std::string> paths; // what clearing deletes (m_setSDcardPathDel)
    uint64_t neededBytes = 0;    // the whole update's size
};

// The request for the medium at `root` as it is now: its update paths and the update's size.
ClearRequest ClearRequestFor(std::string_view root, uint64_t neededBytes);

// The clearing itself, on the caller's thread: cleared, free space unknown, not enough room even
// after clearing (nothing is deleted then), or the medium busy.
ClearResult ClearMedia(const ClearRequest& request);

// The same for the chosen medium, unless another volume now answers at its root (nothing is then
// deleted: kMediumChanged).
ClearResult ClearMedium(const Medium& medium, uint64_t neededBytes);

// Starts MediaClearWorker on the medium unless a download is running or being stopped; a clearing
// that is still running is never doubled. The set to delete is taken from the medium when the
// worker starts, and nothing is deleted unless the volume at its root is still the one chosen.
// False when nothing was started.
bool StartMediaClear(const Medium& medium, uint64_t neededBytes, OutcomeSink sink);

// Adds the sizes of the files under a path (the path itself when it is a file). Links are not
// followed.
void DirectorySize(std::string_view path, uint64_t& total);
// Deletes a tree: every entry below the path (read-only entries made writable first) and, when
// depth > 0, the path itself. 0 after listing the path, -1 when it could not be listed (a file
// or a link is then deleted as such). Links are deleted, never entered. Single failures are
// ignored.
int DeleteTree(std::string_view path, int depth);

WorkerSlot& MediaClearWorkerSlot();

} // namespace media
