/*
 * Answers a download request for one file of an update, whole or as a byte range, and can spoil
 * the answer on purpose for client tests. Answer finds the update's tree in the content store and
 * the file in the cached list, chooses status and headers, hands the body to Stream or
 * StreamOverlong and journals the outcome. Both streamers only register a callback, which the
 * library runs after Answer has returned, so the callback carries what it needs by value or shared
 * pointer.
 */
#include "tools/update-server/DownloadResponder.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace updateserver {
namespace {

const char* const kNotFoundPage =
    "<html><head><title>404 Not Found</title></head><body><h1>404 Not Found</h1></body></html>";

// A strong validator of the file's content: its CRC and size.
std::string ETagOf(const ListedFile& file) {
    // At most 27 characters and the terminator: two quotes, 8 digits, a dash and up to 16 digits.
    // CRC 0x1a2b and size 255 give "00001a2b-ff", with the quotes as part of the validator.
    char text[48];
    std::snprintf(text, sizeof text, "\"%08x-%llx\"", file.crc, static_cast<unsigned long long>(file.size));
    return text;
}

bool ParseNumber(const std::string& text, uint64_t& out) {
    // 19 digits are at most 9999999999999999999, which still fits 64 bits, so strtoull below
    // cannot overflow.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19)
        return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

// "bytes=100-199" gives first 100 and last 199. "bytes=-500" gives none because nothing stands
// before the dash, and "bytes=5-2" gives none because it ends before it starts.
std::optional<ByteRange> ParseRangeHeader(const std::string& value) {
    const std::string prefix = "bytes=";
    if (value.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string spec = value.substr(prefix.size());
    size_t dash = spec.find('-');
    if (dash == std::string::npos || spec.find(',') != std::string::npos)
        return std::nullopt;
    ByteRange range;
    if (!ParseNumber(spec.substr(0, dash), range.first))
        return std::nullopt;
    std::string last = spec.substr(dash + 1);
    if (!last.empty()) {
        uint64_t l = 0;
        if (!ParseNumber(last, l) || l < range.first)
            return std::nullopt;
        range.last = l;
    }
    return range;
}

// Each call that passes the path test uses up one of the limited faults, so ask once per download.
// The path is tested first, so downloads of other files leave the count alone. With faultTimes 2
// the atomic counter returns 0 and 1 for the two faulty downloads and 2 for the first good one,
// even when they run in parallel.
bool DownloadResponder::FaultApplies(const std::string& listPath) {
    if (!m_options.faultPath.empty() && listPath.find(m_options.faultPath) == std::string::npos)
        return false;
    if (m_options.faultTimes < 0)
        return true;
    return m_faultsGiven.fetch_add(1) < m_options.faultTimes;
}

void DownloadResponder::Answer(const httplib::Request& req, httplib::Response& res) {
    // The ranges are answered here; the library must not slice the answer a second time.
    const_cast<httplib::Request&>(req).ranges.clear();
    Json::Value entry(Json::objectValue);
    entry["event"] = "download";
    entry["kind"] = std::string(req.matches[2]);
    entry["update_id"] = std::string(req.matches[1]);
    entry["file"] = req.get_param_value("path");
    entry["range"] = req.get_header_value("Range");
    entry["agent"] = req.get_header_value("User-Agent");

    std::optional<std::filesystem::path> tree = m_content.UpdateTree(req.matches[1], req.matches[2]);
    std::string listPath = NormaliseListPath(req.get_param_value("path"));
    // The pointer stays good for the whole call because the cache keeps its lists and does not
    // move them.
    const FileList* list = tree ? &m_lists.List(*tree) : nullptr;
    auto found = list != nullptr && !listPath.empty() ? list->find(listPath) : FileList::const_iterator();
    bool fault = list != nullptr && found != list->end() && FaultApplies(listPath);
    // An unknown update, a path that normalises to nothing, an unlisted file and the injected
    // fault share one 404 answer.
    if (list == nullptr || listPath.empty() || found == list->end() || (fault && m_options.notFound)) {
        res.status = 404;
        res.set_content(kNotFoundPage, "text/html");
    } else if (fault && m_options.error500) {
        res.status = 500;
        res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
    } else if (fault && m_options.notFound200) {
        res.status = 200;
        res.set_content(kNotFoundPage, "text/html");
    } else {
        const ListedFile& file = found->second;
        std::optional<ByteRange> range = ParseRangeHeader(req.get_header_value("Range"));
        // A range of another version of the file (If-Range names another validator) is no part
        // of this one: the whole file goes out.
        const std::string etag = ETagOf(file);
        res.set_header("ETag", etag);
        const std::string ifRange = req.get_header_value("If-Range");
        bool ignore = (fault && m_options.ignoreRanges) || (!ifRange.empty() && ifRange != etag);
        // Whole-file answers: no usable range, a range set aside, or "bytes=0-". The last gets 206
        // only for a file with content, since size - 1 would wrap around for an empty one.
        if (!range || ignore || (range->first == 0 && !range->last)) {
            // "bytes=0-" asks for everything: answered as a whole (also for an empty file).
            res.status = range && !ignore && file.size > 0 ? 206 : 200;
            if (res.status == 206)
                res.set_header("Content-Range",
                               "bytes 0-" + std::to_string(file.size - 1) + "/" + std::to_string(file.size));
            // The overlong faults take precedence over cut and throttle, which StreamOverlong does
            // not apply; endless wins over a fixed surplus.
            if (fault && (m_options.longBody > 0 || m_options.endlessBody))
                StreamOverlong(res, file, 0, m_options.endlessBody ? -1 : m_options.longBody);
            else
                Stream(res, file, 0, file.size, fault);
        } else if (range->first >= file.size) {
            // The range starts at or past the end, such as first 100 in a file of 100 bytes. An
            // empty file asked for "bytes=0-0" ends here too, so the next branch can count on at
            // least one byte.
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(file.size));
        } else {
            // An end past the file is pulled back: "bytes=90-500" of 100 bytes sends 90 to 99, a
            // length of 10.
            uint64_t last = std::min<uint64_t>(range->last.value_or(file.size - 1), file.size - 1);
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                std::to_string(last) + "/" + std::to_string(file.size));
            if (fault && (m_options.longBody > 0 || m_options.endlessBody))
                StreamOverlong(res, file, range->first, m_options.endlessBody ? -1 : m_options.longBody);
            else
                Stream(res, file, range->first, last - range->first + 1, fault);
        }
    }
    // Written before the body goes out, so the entry tells the status chosen and not whether the
    // transfer finished.
    entry["status"] = res.status;
    entry["fault"] = fault;
    m_journal.Write(entry);
}

// The open file sits in a shared pointer because the callback outlives this method and must be
// copyable, which a stream is not. The file is positioned once; after that each call reads on from
// where the last one stopped, so the chunks have to be asked for in order.
void DownloadResponder::Stream(httplib::Response& res, const ListedFile& file, uint64_t first,
                               uint64_t length, bool fault) {
    res.set_header("Accept-Ranges", "bytes");
    // -1 and 0 switch cutting and throttling off for a download without a fault.
    int64_t cut = fault ? m_options.cutAfter : -1;
    int64_t throttle = fault ? m_options.throttle : 0;
    auto in = std::make_shared<std::ifstream>(file.file, std::ios::binary);
    in->seekg(static_cast<std::streamoff>(first));
    auto start = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    res.set_content_provider(
        static_cast<size_t>(length), "application/octet-stream",
        [in, cut, throttle, start](size_t offset, size_t want, httplib::DataSink& sink) {
            // offset counts body bytes, not file bytes: with cutAfter 100, a range starting at
            // 1000 breaks off after byte 1099.
            if (cut >= 0 && static_cast<int64_t>(offset) >= cut)
                return false; // drop the connection
            // Throttled chunks hold a tenth of a second's worth, so 10000 bytes per second go out
            // 1000 at a time, giving an even flow. The lower bound of 1 keeps very small rates
            // moving.
            size_t chunk = std::min<size_t>(want, 65536);
            if (throttle > 0)
                chunk = std::min<size_t>(chunk, static_cast<size_t>(std::max<int64_t>(throttle / 10, 1)));
            // Trims the last chunk to end exactly at the cut: with 100000 the chunks can be 65536
            // and 34464 bytes, and the next call drops the connection.
            if (cut >= 0)
                chunk = std::min<size_t>(chunk, static_cast<size_t>(cut - static_cast<int64_t>(offset)));
            std::vector<char> buffer(chunk);
            in->read(buffer.data(), static_cast<std::streamsize>(chunk));
            std::streamsize got = in->gcount();
            if (got <= 0)
                return false;
            if (!sink.write(buffer.data(), static_cast<size_t>(got)))
                return false;
            if (throttle > 0) {
                // The due time comes from the total sent since the start, not from this chunk, so
                // late wake-ups do not add up. At 10000 bytes per second, 2000 bytes are due 200
                // ms after the start.
                auto due = *start + std::chrono::microseconds((offset + static_cast<uint64_t>(got)) *
                                                              1000000ull / static_cast<uint64_t>(throttle));
                std::this_thread::sleep_until(due);
            }
            return true;
        });
}

// Each callback sends file bytes until a read yields none, then filler. Once the end is reached
// the stream stays failed, so later reads keep yielding none.
void DownloadResponder::StreamOverlong(httplib::Response& res, const ListedFile& file, uint64_t first,
                                       int64_t extra) {
    res.set_header("Accept-Ranges", "bytes");
    auto in = std::make_shared<std::ifstream>(file.file, std::ios::binary);
    in->seekg(static_cast<std::streamoff>(first));
    auto left = std::make_shared<int64_t>(extra);
    res.set_chunked_content_provider("application/octet-stream", [in, left](size_t, httplib::DataSink& sink) {
        std::vector<char> buffer(65536);
        in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        size_t got = static_cast<size_t>(std::max<std::streamsize>(in->gcount(), 0));
        if (got == 0) { // past the file: the surplus
            // A negative count is not decremented below, so it does not reach 0 and the body goes
            // on. A surplus of 70000 goes out as 65536 and 4464 filler bytes, then ends here.
            if (*left == 0) {
                sink.done();
                return true;
            }
            got = *left < 0 ? buffer.size() : static_cast<size_t>(std::min<int64_t>(*left, 65536));
            std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), 'x');
            if (*left > 0)
                *left -= static_cast<int64_t>(got);
        }
        return sink.write(buffer.data(), got);
    });
}

} // namespace updateserver
