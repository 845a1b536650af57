// Feeds arbitrary crc.dat texts to the cache loader (long lines, missing sections, odd numbers,
// CR LF endings) and every line of it to the journal reader: neither may crash or read out of
// bounds, and a journal line read back must write out as the same line.
#include "download/CCachedCRCChecker.h"
#include "download/CrcJournal.h"
#include "download/FileEntry.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    download::CCachedCRCChecker cache;
    cache.SetBaseFolder("/base");
    cache.LoadText(text);
    (void)cache.Count(download::kKindMap);
    (void)cache.Count(download::kKindFirmware);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        int kind = 0;
        std::string rel;
        download::CCachedCRCChecker::Entry entry;
        if (download::ParseCrcJournalLine(line, &kind, &rel, &entry)) {
            const std::string again = download::CrcJournalLine(kind, rel, entry);
            int kind2 = 0;
            std::string rel2;
            download::CCachedCRCChecker::Entry entry2;
            if (!download::ParseCrcJournalLine(std::string_view(again).substr(0, again.size() - 1), &kind2,
                                               &rel2, &entry2) ||
                kind2 != kind || rel2 != rel || entry2.crc != entry.crc || entry2.size != entry.size ||
                entry2.writeTime != entry.writeTime)
                std::abort();
        }
        start = end + 1;
    }
    return 0;
}
