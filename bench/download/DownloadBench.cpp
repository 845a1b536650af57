// Benchmarks of the download engine. Inputs come from the environment (compare.sh sets them):
//   MIREVO_BENCH_FILE   a large file for the CRC benchmarks
//   MIREVO_BENCH_HOST   host:port of an update-server serving MIREVO_BENCH_OBJECT (download)
//   MIREVO_BENCH_DIR    a scratch folder (download target, 5000-file list)
#include "app/AppState.h"
#include "download/CCachedCRCChecker.h"
#include "download/Crc32.h"
#include "download/DownloadEvents.h"
#include "download/FetchFileLists.h"
#include "download/UI_HTTP_Downloader.h"
#include "platform/Files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void BM_FileCrc32(benchmark::State& state) {
    const std::string file = Env("MIREVO_BENCH_FILE");
    const uint64_t size = platform::GetFileInfo(file).size;
    if (size == 0)
        return state.SkipWithError("MIREVO_BENCH_FILE not set");
    for (auto _ : state) {
        uint32_t crc = 0;
        download::FileCrc32(file, &crc);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(size * state.iterations()));
}
BENCHMARK(BM_FileCrc32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Download(benchmark::State& state) {
    const std::string host = Env("MIREVO_BENCH_HOST");
    const std::string object = Env("MIREVO_BENCH_OBJECT");
    const std::string target = Env("MIREVO_BENCH_DIR") + "/download.bin";
    if (host.empty() || object.empty())
        return state.SkipWithError("MIREVO_BENCH_HOST / MIREVO_BENCH_OBJECT not set");
    app::App().settings.scheme = "http";
    uint64_t bytes = 0;
    for (auto _ : state) {
        platform::DeleteFile(target);
        download::UI_HTTP_Downloader d;
        d.SetHost(host);
        if (d.Download(object, target, 0, false) != download::DL_OK)
            return state.SkipWithError("download failed");
        bytes += platform::GetFileInfo(target).size;
    }
    platform::DeleteFile(target);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A repeated fetch of a 5000-file list whose files are all present and in the CRC cache.
std::string g_list;
std::string ListCall(int kind, const std::string&, const std::string&) {
    return kind == download::kKindMap ? g_list : std::string("{\"files\":[]}");
}

void BM_WarmFetch5000(benchmark::State& state) {
    const std::string dir = Env("MIREVO_BENCH_DIR");
    if (dir.empty())
        return state.SkipWithError("MIREVO_BENCH_DIR not set");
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
        g_list += (i ? "," : "") + std::string("{\"path\":\"") + rel + "\",\"modified_date\":1600000000,\"size\":16,\"crc\":" +
                  std::to_string(crc) + "}";
    }
    g_list += "]}";
    download::SetFileListCall(&ListCall);
    download::FetchFileListsFor(context, "1", "t", nullptr);  // computes and caches every CRC
    download::CrcCache().Save();
    for (auto _ : state) {
        download::FileListTotals totals;
        benchmark::DoNotOptimize(download::FetchFileListsFor(context, "1", "t", &totals));
    }
    download::SetFileListCall(nullptr);
}
BENCHMARK(BM_WarmFetch5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
