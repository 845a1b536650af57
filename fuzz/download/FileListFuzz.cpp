// Feeds arbitrary answers to the file-list parser. Paths that would leave the vehicle folder must
// never be accepted, whatever the answer holds.
#include "download/FileListStore.h"
#include "download/ListPath.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static download::FileListStore* store = [] {
        auto* s = new download::FileListStore();  // lives for the whole fuzzing run
        download::FileListContext c;
        c.downloadFolder = "/tmp/mirevo-fuzz-filelist";
        c.vehicleName = "F";
        s->Reset(c);
        return s;
    }();
    const std::string answer(reinterpret_cast<const char*>(data), size);
    store->m_fileList.Clear();
    store->m_vtFileListMap.clear();
    store->m_vtFileListFirmware.clear();
    const int count = store->ParseFileList(answer, size % 2);
    for (int i = 0; i < count; ++i) {
        if (!download::IsSafeListPath(store->At(i)->path) || store->At(i)->size > 0xFFFFFFFFull)
            std::abort();
    }
    return 0;
}
