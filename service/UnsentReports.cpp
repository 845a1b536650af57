/*
 * Stores refused result reports as files and sends them in a later run. KeepUnsentReport writes
 * one file per report under a name that carries its time, and SendKeptReports goes through the
 * sorted names and deletes what the server took. The order of sending rests entirely on those
 * names, so a change to their format must keep them sortable as text.
 */
#include "service/UnsentReports.h"

#include "base/DebugLog.h"
#include "platform/Files.h"
#include "service/ServiceApi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

namespace service {
namespace {

// Used both to build the names and to recognise them; other files in the folder are neither sent
// nor deleted.
constexpr std::string_view kPrefix = "report-";
constexpr std::string_view kSuffix = ".json";
constexpr size_t kMaxKept = 100; // a server gone for good must not fill the disk
constexpr size_t kMaxBodyBytes = 64 * 1024;

std::string Join(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
}

// The kept reports' names, oldest first (the names sort by the time they were kept).
std::vector<std::string> KeptNames(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    std::vector<std::string> names;
    // A folder that cannot be listed counts as holding no reports.
    if (platform::ListFolder(folder, entries) != platform::kOk)
        return names;
    for (const platform::DirEntry& e : entries) {
        const std::string_view name = e.name;
        if (!e.isDirectory && !e.isLink && name.starts_with(kPrefix) && name.ends_with(kSuffix))
            names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

void KeepUnsentReport(const std::string& folder, const std::string& body) {
    if (folder.empty() || platform::CreateFolderTree(folder) != platform::kOk) {
        base::LogBoth("[UnsentReports] no folder to keep the report in: it is lost");
        return;
    }
    // At the limit the new report is dropped and the 100 waiting ones stay.
    if (KeptNames(folder).size() >= kMaxKept) {
        base::LogBoth("[UnsentReports] %zu reports wait already: this one is not kept", kMaxKept);
        return;
    }
    // Microseconds since the epoch, zero-padded: names sort as the reports were kept.
    static std::atomic<int> s_sequence{0};
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    char stamp[48];
    // Twenty digits make text order equal number order: 1700000000000000 becomes
    // "00001700000000000000". The sequence number, 000 to 999, separates reports kept within the
    // same microsecond.
    std::snprintf(stamp, sizeof stamp, "%020lld-%03d", static_cast<long long>(now), s_sequence++ % 1000);
    const std::string path = Join(folder, std::string(kPrefix) + stamp + std::string(kSuffix));
    if (platform::WriteFileAtomic(path, body) == platform::kOk)
        base::LogBoth("[UnsentReports] the server did not take the report: kept for the next run");
    else
        base::LogBoth("[UnsentReports] the report could not be kept: it is lost");
}

int SendKeptReports(const std::string& folder) {
    int sent = 0;
    for (const std::string& name : KeptNames(folder)) {
        const std::string path = Join(folder, name);
        std::string body;
        if (platform::ReadFileToString(path, body, kMaxBodyBytes) != platform::kOk) {
            // Removing the file lets the loop go on; otherwise it would be met again in each run
            // and count towards the limit.
            platform::DeleteFile(path); // unreadable or oversized: nothing a server could take
            continue;
        }
        // Stopping here keeps the remaining reports in order and spares a server that is not
        // answering further calls.
        if (!SendResultReport(body))
            break;
        // Deleted after the server's 200, not before: a run that ends in between sends the report
        // again instead of losing it.
        platform::DeleteFile(path);
        ++sent;
    }
    if (sent > 0)
        base::LogBoth("[UnsentReports] %d kept report(s) sent", sent);
    return sent;
}

} // namespace service
