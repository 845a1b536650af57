// Copies an update tree onto a declared volume with the copy worker's engine, and the same tree
// with `cp -r` followed by `sync` of every file and folder it wrote (an fsync each: the guarantee
// the engine gives every file), three times each in the same run, alternating. Prints the medians
// of both as "ours SECONDS cp SECONDS MB MEGABYTES" on one line, then a readable summary. The
// standard error carries the engine's log lines; send it to /dev/null for a clean report.
//   usage: copy_bench large|small|mixed [SCRATCH_DIR] [LARGE_MB (128)] [SMALL_FILES (1000)]
//     large: four files of LARGE_MB; small: SMALL_FILES files of 16 KiB; mixed: both
#include "base/AppPaths.h"
#include "media/InstallWorker.h"
#include "media/MediaSeams.h"
#include "platform/Process.h"
#include "platform/Volumes.h"
#include "service/UpdateFacts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
constexpr int kLargeFiles = 4;
constexpr size_t kSmallBytes = 16 * 1024;
constexpr int kSmallFolders = 20;

void WriteFile(const fs::path& path, size_t bytes, unsigned seed) {
    fs::create_directories(path.parent_path());
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 2654435761u + seed) >> 13);
    std::ofstream out(path, std::ios::binary);
    for (size_t left = bytes; left > 0;) {
        const size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

// The update tree and its list, relative paths in the list's form.
std::vector<media::InstallEntry> MakeTree(const fs::path& source, int largeFiles, size_t largeMb,
                                          int smallFiles, uint64_t& total) {
    std::vector<media::InstallEntry> list;
    total = 0;
    for (int i = 0; i < largeFiles; ++i) {
        const std::string rel = "NAVI/ZQ/DATA/KOR/map_" + std::to_string(i) + ".dat";
        WriteFile(source / rel, largeMb << 20, static_cast<unsigned>(i));
        list.push_back({"\\NAVI\\ZQ\\DATA\\KOR\\map_" + std::to_string(i) + ".dat", largeMb << 20});
        total += largeMb << 20;
    }
    for (int i = 0; i < smallFiles; ++i) {
        const std::string folder = "poi_" + std::to_string(i % kSmallFolders);
        const std::string name = "p" + std::to_string(i) + ".dat";
        WriteFile(source / "NAVI/ZQ/POI" / folder / name, kSmallBytes, static_cast<unsigned>(i));
        list.push_back({"\\NAVI\\ZQ\\POI\\" + folder + "\\" + name, kSmallBytes});
        total += kSmallBytes;
    }
    return list;
}

void EmptyFolder(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double TimeOurs(const std::vector<media::InstallEntry>& list, const fs::path& source, const fs::path& card,
                bool& ok) {
    EmptyFolder(card);
    media::InstallParam param;
    param.list = list;
    param.sourceRoot = source.string();
    param.targetRoot = "E:\\";
    param.verify = false; // the copy against cp's: the read-back after it has no counterpart there
    const auto start = std::chrono::steady_clock::now();
    const media::InstallOutcome outcome = media::RunInstall(param);
    const double s = Seconds(start);
    ok = ok && outcome.recordsWritten && outcome.good == outcome.listed;
    return s;
}

double TimeCp(const fs::path& source, const fs::path& card, bool& ok) {
    EmptyFolder(card);
    const std::string script = "cp -r \"$1\"/. \"$2\"/ && find \"$2\" -type f -exec sync {} + && find \"$2\" "
                               "-type d -exec sync {} +";
    const auto start = std::chrono::steady_clock::now();
    const int rc = platform::RunAndWait({"sh", "-c", script, "sh", source.string(), card.string()});
    const double s = Seconds(start);
    ok = ok && rc == 0;
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "large" && mode != "small" && mode != "mixed") {
        std::fprintf(stderr, "usage: copy_bench large|small|mixed [SCRATCH_DIR] [LARGE_MB] [SMALL_FILES]\n");
        return 2;
    }
    const fs::path scratch = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "mirevo-copy-bench";
    const size_t largeMb = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 128;
    const int largeFiles = mode == "small" ? 0 : kLargeFiles;
    const int smallFiles = mode == "large" ? 0 : (argc > 4 ? std::atoi(argv[4]) : 1000);
    fs::remove_all(scratch);
    const fs::path source = scratch / "Download/ALDER";
    const fs::path card = scratch / "card";
    fs::create_directories(card);
    fs::create_directories(scratch / "program");
    UI_SetAppFolder((scratch / "program").string());
    {
        std::ofstream volumes(scratch / "volumes");
        volumes << "E: " << card.string() << " removable NAVI\n";
    }
    platform::VolumeSources sources;
    sources.declaredPath = (scratch / "volumes").string();
    platform::SetVolumeSources(sources);
    media::SetDebugOutput(false);
    service::Facts().firmwareVersion = "BENCH.1.2.3.4.X";

    uint64_t total = 0;
    const std::vector<media::InstallEntry> list = MakeTree(source, largeFiles, largeMb, smallFiles, total);
    std::vector<double> ours, cp;
    bool ok = true;
    for (int run = 0; run < kRuns; ++run) { // alternate, so both meet the same cache and disk state
        ours.push_back(TimeOurs(list, source, card, ok));
        cp.push_back(TimeCp(source, card, ok));
    }
    const double mb = static_cast<double>(total) / 1048576.0;
    const double o = Median(ours), c = Median(cp);
    std::printf("ours %.6f cp %.6f MB %.3f\n", o, c, mb);
    std::printf("tree: %d files of %zu MB and %d of %zu KB (%.1f MB)\n", largeFiles, largeMb, smallFiles,
                kSmallBytes / 1024, mb);
    std::printf("copy worker: %.3f s  %.1f MB/s\n", o, mb / o);
    std::printf("cp -r + fsync: %.3f s  %.1f MB/s\n", c, mb / c);
    std::printf("ratio (ours / cp throughput): %.2f\n", c / o);
    fs::remove_all(scratch);
    if (!ok) {
        std::printf("a run failed\n");
        return 1;
    }
    return 0;
}
