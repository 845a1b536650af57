// Feeds arbitrary answers to the file-list parser. Paths that would leave the vehicle folder and
// sizes that are no plain 32-bit number must never make an entry that is fetched: such entries
// are kept refused, with no size. An unreadable answer leaves the store as it was.
#include "base/AppPaths.h"
#include "base/PathRules.h"
#include "download/FileListStore.h"
#include "fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UI_SetAppFolder(fuzzsupport::ProcessFolder("filelist").string()); // the logs go there
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static download::FileListStore* store = [] {
        auto* s = new download::FileListStore(); // lives for the whole fuzzing run
        download::FileListContext c;
        c.downloadFolder = (fuzzsupport::ProcessFolder() / "D").string();
        c.vehicleName = "F";
        s->Reset(c);
        return s;
    }();
    const std::string answer(reinterpret_cast<const char*>(data), size);
    store->m_fileList.Clear();
    store->m_vtFileListMap.clear();
    store->m_vtFileListFirmware.clear();
    const int count = store->ParseFileList(answer, size % 2);
    if (count < 0 && store->Count() != 0)
        std::abort();
    for (int i = 0; i < count; ++i) {
        const download::FileEntry& e = *store->At(i);
        if (e.refused ? (e.size != 0 || !e.needsDownload)
                      : (!base::IsSafeListPath(e.path) || e.size > 0xFFFFFFFFull))
            std::abort();
    }
    return 0;
}
