// The download engine's measurements for the benchmark table (scripts/bench.sh runs them beside
// the standard tools). Each command does one thing once and prints seconds on standard output;
// the table runs it three times and takes the median.
//   download_bench fetch HOST OBJECT TARGET   one transfer with the updater's downloader
//   download_bench crc FILE                   FileCrc32 of a file (prints seconds and the CRC)
//   download_bench read FILE                  plain reads of the file, in FileCrc32's block size
//   download_bench warm-fetch DIR             a repeated fetch of a 5000-file list, all present
#include "download/CCachedCRCChecker.h"
#include "download/Crc32.h"
#include "download/DownloadTypes.h"
#include "download/FetchFileLists.h"
#include "download/UI_HTTP_Downloader.h"
#include "platform/Files.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Fetch(const std::string& host, const std::string& object, const std::string& target) {
    platform::DeleteFile(target);
    download::UI_HTTP_Downloader d;
    d.SetHost(host);
    d.SetScheme("http");
    const auto start = Clock::now();
    const int result = d.Download(object, target, 0, false);
    std::printf("%.6f\n", Since(start));
    return result == download::DL_OK ? 0 : 1;
}

int Crc(const std::string& file) {
    const auto start = Clock::now();
    uint32_t crc = 0;
    const platform::Error e = download::FileCrc32(file, &crc);
    std::printf("%.6f %08x %s\n", Since(start), crc, download::Crc32Engine());
    return e == platform::kOk ? 0 : 1;
}

int Read(const std::string& file) {
    platform::File f;
    if (f.Open(file, platform::File::kRead) != platform::kOk)
        return 1;
    constexpr size_t kBuffer = 256 * 1024;
    struct alignas(4096) Block { // as FileCrc32's, so that the two differ only by the CRC
        uint8_t bytes[kBuffer];
    };
    const auto block = std::make_unique_for_overwrite<Block>();
    const auto start = Clock::now();
    uint64_t total = 0;
    for (size_t got = 1; got > 0; total += got) {
        if (f.Read(block->bytes, kBuffer, &got) != platform::kOk)
            return 1;
    }
    std::printf("%.6f %llu\n", Since(start), static_cast<unsigned long long>(total));
    return 0;
}

std::string g_list;
std::string ListCall(int kind, const std::string&, const std::string&) {
    return kind == download::kKindMap ? g_list : std::string("{\"files\":[]}");
}

int WarmFetch(const std::string& dir) {
    download::FileListContext context;
    context.downloadFolder = dir + "/fetch";
    context.vehicleName = "F";
    context.latestFirmware = "f";
    context.latestMap = "m";
    const std::string content = "0123456789abcdef";
    const uint32_t crc = download::Crc32Update(0, content.data(), content.size());
    g_list = "{\"files\":[";
    for (int i = 0; i < 5000; ++i) {
        const std::string rel = "/MAP/d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".bin";
        const std::string full = context.downloadFolder + "/F" + rel;
        platform::CreateFolderTree(full.substr(0, full.rfind('/')));
        platform::WriteFileAtomic(full, content);
        g_list += (i ? "," : "") + std::string("{\"path\":\"") + rel +
                  "\",\"modified_date\":1600000000,\"size\":16,\"crc\":" + std::to_string(crc) + "}";
    }
    g_list += "]}";
    download::SetFileListCall(&ListCall);
    download::FetchFileListsFor(context, "1", "t", nullptr); // computes and caches every CRC
    download::CrcCache().Save();
    const auto start = Clock::now();
    download::FileListTotals totals;
    download::FetchFileListsFor(context, "1", "t", &totals);
    std::printf("%.6f\n", Since(start));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 4 && a[0] == "fetch")
        return Fetch(a[1], a[2], a[3]);
    if (a.size() == 2 && a[0] == "crc")
        return Crc(a[1]);
    if (a.size() == 2 && a[0] == "read")
        return Read(a[1]);
    if (a.size() == 2 && a[0] == "warm-fetch")
        return WarmFetch(a[1]);
    std::fputs("usage: download_bench fetch HOST OBJECT TARGET | crc FILE | read FILE | warm-fetch DIR\n",
               stderr);
    return 2;
}
