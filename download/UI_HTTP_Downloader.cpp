#include "download/UI_HTTP_Downloader.h"

#include "base/Clock.h"
#include "base/DebugLog.h"
#include "base/PathRules.h"
#include "download/Crc32.h"
#include "download/DownloadEvents.h"
#include "download/DownloadTypes.h"
#include "platform/Files.h"
#include "platform/HttpDownload.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace download {
namespace {

constexpr size_t kChunkBytes = 20480;
// Chunks are gathered into blocks this large before they go to the disk: one write call per
// block instead of one per chunk.
constexpr size_t kWriteBlockBytes = 1024 * 1024;
// A receive at least this large goes to the disk straight from the HTTP client's buffer, without
// being copied into a block first.
constexpr size_t kDirectWriteBytes = 64 * 1024;
// On a slow link a block fills slowly: what arrived goes to the disk at least this often, so that a
// killed run loses at most this much of the transfer to its resume.
constexpr auto kLongestHold = std::chrono::seconds(1);
const char kConnectMessage[] = "서버 연결이 원활치 않습니다.\n\n잠시후 다시 시도해 주십시오.";
const char kDiskFullMessage[] = "디스크가 가득 찼습니다. 디스크를 정리 후 다운로드를 시도하세요.";

std::atomic<long> g_deadlineGrace{60};

// A worker muted by a stop counts as stopped too.
bool StopWanted() {
    return DownloadState.load() == kStateStopRequested || UI_IsQuitting() || !IsCurrentWorker();
}

bool HaltSet(const std::atomic<bool>* halt) {
    return halt && halt->load();
}
// Beside a partial file: the validator of the answer its bytes came from, sent as If-Range when it
// is resumed, so that a file changed on the server meanwhile starts again at byte 0 instead of
// getting the new file's end on the old one's beginning.
std::string ResumeRecordPath(std::string_view localPath) {
    return std::string(localPath) + ".resume";
}

// The strong ETag of an answer, else its Last-Modified; empty when it has neither.
std::string Validator(const platform::HttpResponseHead& head) {
    if (!head.etag.empty() && head.etag.rfind("W/", 0) != 0)
        return head.etag;
    return head.lastModified;
}

// Of parallel transfers that fail together, only the first tells the user.
bool ClaimReport(std::atomic<bool>* halt) {
    return !halt || !halt->exchange(true);
}

// The sink that turns the answer into the local file.
class FileSink : public platform::HttpDownloadSink {
  public:
    FileSink(platform::File& file, uint64_t offset, uint64_t limit, std::string fileName,
             std::string resumeRecord, std::atomic<bool>* halt)
        : m_file(file), m_offset(offset), m_limit(limit), m_fileName(std::move(fileName)),
          m_resumeRecord(std::move(resumeRecord)), m_halt(halt) {
        m_pending.reserve(kWriteBlockBytes + kChunkBytes);
    }

    bool OnHead(const platform::HttpResponseHead& head) override;
    bool OnChunk(const uint8_t* data, size_t size) override;
    bool OnReceived() override;
    bool Prepare();
    // Writes the gathered chunks; false (with the result set) when the write failed.
    bool Flush();
    // The running CRC of the whole local file and its size; false when not known.
    bool FileCrc(uint32_t* crc, uint64_t* size) const;
    // Forgets what was received but not written yet.
    void Discard() {
        m_pending.clear();
        m_heldSize = 0;
    }

    int result = DL_OK;
    bool decided = false;       // result was set by the sink
    bool recordWritten = false; // the resume record was written for this answer
    bool transferFailed = false;
    int status = 0;

  private:
    bool Finish(int code) {
        result = code;
        decided = true;
        return false;
    }
    bool PastLimit(uint64_t end) const {
        if (end <= m_limit)
            return false;
        base::LogBoth("[Download][ERR] the answer goes on past the listed %llu bytes",
                      static_cast<unsigned long long>(m_limit));
        return true;
    }
    void StartCrc();
    void Hold(const uint8_t* data, size_t size);
    void Gather();
    bool Write(const uint8_t* data, size_t size);

    platform::File& m_file;
    uint64_t m_offset;
    uint64_t m_limit; // the file's size may not pass this
    std::string m_fileName;
    std::string m_resumeRecord;
    std::atomic<bool>* m_halt;
    uint64_t m_written = 0;
    uint64_t m_start = 0;
    bool m_prepared = false;
    bool m_mayBePage = true; // the next chunk starts an answer that need not be the file
    std::vector<uint8_t> m_pending;
    const uint8_t* m_held = nullptr; // the chunks of the present receive, not yet copied
    size_t m_heldSize = 0;
    uint32_t m_crc = 0;
    bool m_crcKnown = false;
    std::chrono::steady_clock::time_point m_lastWrite = std::chrono::steady_clock::now();
};

bool FileSink::OnHead(const platform::HttpResponseHead& head) {
    status = head.status;
    uint64_t start = 0;
    if (head.status == 206 && head.hasContentRange && head.rangeFirst == m_offset) {
        start = m_offset;
    } else if (head.status == 200) {
        start = 0; // the server ignored the range: the whole file follows
    } else if (head.status == 404) {
        return Finish(DL_ERR_NOT_FOUND);
    } else {
        base::LogBoth("[Download][ERR] HTTP status %d (range from %llu)", head.status,
                      static_cast<unsigned long long>(m_offset));
        transferFailed = true;
        return Finish(DL_ERR_CONNECT);
    }
    // A declared length beyond the listed size fails before anything is written.
    if (head.contentLength >= 0 && PastLimit(start + static_cast<uint64_t>(head.contentLength)))
        return Finish(DL_ERR_TOO_LONG);
    // An answer that declares exactly the rest of the listed file is the file, whatever its bytes
    // say (a map file may well hold the words of an error page); any other answer may be a page.
    m_mayBePage = !(m_limit != UINT64_MAX && head.contentLength >= 0 &&
                    start + static_cast<uint64_t>(head.contentLength) == m_limit);
    // A file that starts afresh keeps the validator of this answer for a later resume. A small
    // one is fetched in a moment and is not worth a second file: without a record a partial file
    // is resumed as before, and a changed one then fails its CRC and starts again.
    if (start == 0 &&
        (head.contentLength < 0 || static_cast<uint64_t>(head.contentLength) > kWriteBlockBytes)) {
        const std::string validator = Validator(head);
        recordWritten =
            !validator.empty() && platform::WriteFileAtomic(m_resumeRecord, validator) == platform::kOk;
        if (!recordWritten)
            platform::DeleteFile(m_resumeRecord);
    }
    if (start > 0)
        SendDownloadEvent(DL_EVT_FILE_SIZE, start);
    // The file is cut to the start only once the first chunk has passed the not-found test, so
    // an error page answered with 200 leaves the partial file as it was.
    m_start = start;
    m_prepared = false;
    m_written = start;
    return true;
}

// The CRC starts over with the file: from nothing, or from the part kept on disk, read once.
void FileSink::StartCrc() {
    m_crc = 0;
    m_crcKnown = true;
    if (m_start == 0)
        return;
    uint64_t count = 0;
    m_crcKnown = m_file.Seek(0) == platform::kOk &&
                 Crc32Read(m_file, m_start, &m_crc, &count) == platform::kOk && count == m_start;
}

bool FileSink::FileCrc(uint32_t* crc, uint64_t* size) const {
    if (!m_prepared || !m_crcKnown)
        return false;
    *crc = m_crc;
    *size = m_written;
    return true;
}

bool FileSink::Prepare() {
    if (m_prepared)
        return true;
    StartCrc();
    if (m_file.Truncate(m_start) != platform::kOk || m_file.Seek(m_start) != platform::kOk) {
        base::LogBoth("[Download][ERR] cannot prepare the local file at %llu",
                      static_cast<unsigned long long>(m_start));
        return false;
    }
    m_prepared = true;
    return true;
}

bool FileSink::OnChunk(const uint8_t* data, size_t size) {
    if (StopWanted()) {
        SetDownloadState(kStateStopped);
        return Finish(DL_ERR_STOPPED);
    }
    if (DownloadState.load() == kStatePauseRequested)
        return Finish(DL_ERR_PAUSED);
    if (HaltSet(m_halt))
        return Finish(DL_ERR_HALTED);
    // A page starts the answer: later chunks are the file's own bytes.
    if (std::exchange(m_mayBePage, false) && ContainsNotFoundPage(data, size))
        return Finish(DL_ERR_NOT_FOUND);
    if (PastLimit(m_written + size))
        return Finish(DL_ERR_TOO_LONG);
    if (!Prepare())
        return Finish(DL_ERR_WRITE);
    Hold(data, size);
    m_written += size;
    SendDownloadEvent(DL_EVT_BYTES, size);
    SendDownloadEvent(DL_EVT_FILE_BEGIN, m_written, m_fileName.c_str());
    if (StopWanted()) {
        SetDownloadState(kStateStopped);
        return Finish(DL_ERR_STOPPED);
    }
    return true;
}

void FileSink::Hold(const uint8_t* data, size_t size) {
    if (m_heldSize > 0 && data != m_held + m_heldSize)
        Gather();
    if (m_heldSize == 0)
        m_held = data;
    m_heldSize += size;
}

void FileSink::Gather() {
    m_pending.insert(m_pending.end(), m_held, m_held + m_heldSize);
    m_heldSize = 0;
}

bool FileSink::OnReceived() {
    if (m_heldSize < kDirectWriteBytes) {
        Gather();
        const bool due = m_pending.size() >= kWriteBlockBytes ||
                         std::chrono::steady_clock::now() - m_lastWrite >= kLongestHold;
        return !due || Flush();
    }
    const size_t size = std::exchange(m_heldSize, 0);
    return Flush() && Write(m_held, size);
}

bool FileSink::Flush() {
    if (m_pending.empty())
        return true;
    const bool written = Write(m_pending.data(), m_pending.size());
    m_pending.clear();
    return written;
}

bool FileSink::Write(const uint8_t* data, size_t size) {
    m_crc = Crc32Update(m_crc, data, size);
    const platform::Error e = m_file.Write(data, size);
    m_lastWrite = std::chrono::steady_clock::now();
    if (e == platform::kOk)
        return true;
    if (e == platform::kDiskFull) {
        if (!ClaimReport(m_halt))
            return Finish(DL_ERR_HALTED);
        ShowMessage(kDiskFullMessage, "");
        SendDownloadEvent(DL_EVT_PAUSED, 0);
        Finish(DL_ERR_DISK_FULL);
        return false;
    }
    base::LogBoth("[Download][ERR] write failed : [%d]", static_cast<int>(e));
    Finish(DL_ERR_WRITE);
    return false;
}

// A transfer that ended by itself (or was halted by another) leaves a stop or pause request that
// came meanwhile in place: the batch, and the transfers running beside this one, must still see it.
void EndTransferState(int result) {
    if (result != DL_OK && result != DL_ERR_HALTED) {
        SetDownloadState(kStateIdle);
        return;
    }
    int running = kStateRunning;
    if (IsCurrentWorker())
        DownloadState.compare_exchange_strong(running, kStateIdle);
}

// More than listed is no resumable prefix: nothing of it stays, and the next try starts afresh.
// Of parallel transfers only the first failure tells.
int RestartFromZero(FileSink& sink, platform::File& file, std::atomic<bool>* halt) {
    sink.Discard();
    file.Truncate(0);
    file.Close();
    const int result = ClaimReport(halt) ? DL_ERR_TOO_LONG : DL_ERR_HALTED;
    if (result == DL_ERR_TOO_LONG)
        SendDownloadEvent(DL_EVT_PAUSED, 0);
    EndTransferState(result);
    return result;
}

bool Contains(std::string_view hay, std::string_view needle) {
    return hay.find(needle) != std::string_view::npos;
}

std::string BaseName(std::string_view localPath) {
    const std::string name = base::ToBackslashes(localPath);
    const size_t cut = name.rfind('\\');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

} // namespace

long TransferDeadlineSeconds(uint64_t bytes, uint64_t floorBytesPerSecond) {
    if (floorBytesPerSecond == 0)
        return 0;
    const uint64_t seconds = (bytes + floorBytesPerSecond - 1) / floorBytesPerSecond;
    constexpr uint64_t kMost = 10u * 365 * 24 * 3600; // keeps the sum inside a long
    return g_deadlineGrace.load() + static_cast<long>(seconds < kMost ? seconds : kMost);
}

void SetTransferDeadlineGrace(long seconds) {
    g_deadlineGrace.store(seconds);
}

bool ContainsNotFoundPage(const uint8_t* data, size_t size) {
    const void* zero = std::memchr(data, 0, size);
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    const std::string_view text(reinterpret_cast<const char*>(data), length);
    return (Contains(text, "HTTP Status 404") && Contains(text, "Not Found")) ||
           Contains(text, "HTTP 상태 404 - 찾을 수 없음") || Contains(text, "404 Not Found") ||
           Contains(text, "404 - Not Found") || Contains(text, "페이지를 찾을 수 없습니다.");
}

void UI_HTTP_Downloader::SetEndpoint(const service::ServiceEndpoint& endpoint) {
    m_endpoint = endpoint;
    SetHost(endpoint.host);
}

void UI_HTTP_Downloader::SetHost(std::string_view host) {
    const size_t n = host.size() < sizeof m_host - 1 ? host.size() : sizeof m_host - 1;
    std::memcpy(m_host, host.data(), n);
    m_host[n] = 0;
}

int UI_HTTP_Downloader::Download(std::string_view objectPath, std::string_view localPath,
                                 uint64_t expectedSize, bool resume) {
    std::string scheme = m_scheme;
    if (scheme.empty())
        scheme = m_endpoint.scheme.empty() ? "https" : m_endpoint.scheme;
    const std::string& caFile = m_endpoint.caFile;
    const uint64_t floorSpeed = m_endpoint.minDownloadSpeed;
    const std::string address = scheme + "://" + m_host + "/" + std::string(objectPath);
    base::TimedLog("UI_HTTP_Downloader::Download() : %s \n", address.c_str());
    UI_DebugLog("UI_HTTP_Downloader::Download() : %s[%d]", address.c_str(), __LINE__);

    // Resume only a partial file that is shorter than expected: a complete-looking file is wrong
    // (the caller asks again only for such), and a longer one can never become right.
    uint64_t offset = 0;
    const platform::FileInfo info = platform::GetFileInfo(localPath);
    if (resume && info.exists && !info.isDirectory && info.size != expectedSize && info.size < expectedSize) {
        offset = info.size;
        base::LogBoth("%s 파일 이어받기 시작. (%llu/%llu)", std::string(localPath).c_str(),
                      static_cast<unsigned long long>(offset), static_cast<unsigned long long>(expectedSize));
    }

    platform::HttpDownloadRequest request;
    request.url = address;
    request.userAgent = "ZQ_UPDATER";
    request.caFile = caFile;
    request.bufferSize = kChunkBytes;
    request.headers = {"Accept-Ranges: bytes", "User-Agent: HttpDownload",
                       "Range: bytes=" + std::to_string(offset) + "-"};
    const std::string resumeRecord = ResumeRecordPath(localPath);
    std::string validator;
    if (offset > 0 && platform::ReadFileToString(resumeRecord, validator, 1024) == platform::kOk &&
        !validator.empty() && validator.find_first_of("\r\n") == std::string::npos)
        request.headers.push_back("If-Range: " + validator);
    if (m_listedSize) {
        request.deadlineSeconds = TransferDeadlineSeconds(expectedSize - offset, floorSpeed);
        base::TimedLog("[Download] %llu bytes to fetch within %ld s",
                       static_cast<unsigned long long>(expectedSize - offset), request.deadlineSeconds);
    }
    request.shouldAbort = [halt = m_halt] {
        const int state = DownloadState.load();
        return state == kStateStopRequested || state == kStatePauseRequested || UI_IsQuitting() ||
               !IsCurrentWorker() || HaltSet(halt);
    };

    SetTransferCrc(false, 0, 0);
    SendDownloadEvent(DL_EVT_BYTES, 0);
    MarkDownloadRunning();

    platform::File file;
    if (platform::Error e = file.Open(localPath, platform::File::kOpenAlways); e != platform::kOk) {
        base::LogBoth("[Download][ERR] cannot open %s : [%d]", std::string(localPath).c_str(),
                      static_cast<int>(e));
        SetDownloadState(kStateStopped);
        return DL_ERR_WRITE;
    }
    FileSink sink(file, offset, m_listedSize ? expectedSize : UINT64_MAX, BaseName(localPath), resumeRecord,
                  m_halt);
    std::string why;
    const platform::HttpDownloadResult r = platform::HttpDownload(request, sink, &why);
    if (sink.decided && sink.result == DL_ERR_TOO_LONG)
        return RestartFromZero(sink, file, m_halt);
    // Whatever arrived is kept, also after a cut, a pause or a stop: the next run resumes there.
    const bool flushed = sink.Flush();
    // An accepted answer without a body still empties the file (an empty file is a file too).
    const bool prepared = r != platform::HttpDownloadResult::kOk || sink.decided || sink.Prepare();
    file.Close();

    if (flushed && (r == platform::HttpDownloadResult::kConnectError ||
                    r == platform::HttpDownloadResult::kTransferError || sink.transferFailed)) {
        if (!ClaimReport(m_halt))
            return DL_ERR_HALTED;
        base::LogBoth("[Download][ERR] InternetException : [%d] %s", sink.status, why.c_str());
        if (r == platform::HttpDownloadResult::kTransferError || sink.transferFailed)
            SetDownloadState(kStateStopped);
        if (TellConnectFailures())
            ShowMessage(kConnectMessage, "");
        SendDownloadEvent(DL_EVT_PAUSED, 0);
        return DL_ERR_CONNECT;
    }
    int result = DL_OK;
    if (!prepared)
        result = DL_ERR_WRITE;
    if (sink.decided) {
        result = sink.result;
    } else if (r == platform::HttpDownloadResult::kAborted) {
        // Ended by the stop/pause poll while waiting for data.
        if (DownloadState.load() == kStatePauseRequested) {
            result = DL_ERR_PAUSED;
        } else if (Halted() && !StopWanted()) {
            result = DL_ERR_HALTED;
        } else {
            result = DL_ERR_STOPPED;
        }
    }
    uint32_t crc = 0;
    uint64_t size = 0;
    if (result == DL_OK && sink.FileCrc(&crc, &size))
        SetTransferCrc(true, crc, size);
    if (result == DL_OK && (sink.recordWritten || !validator.empty()))
        platform::DeleteFile(resumeRecord); // a whole file resumes nothing
    EndTransferState(result);
    return result;
}

bool UI_HTTP_Downloader::TransferCrc(uint32_t* crc, uint64_t* size) const {
    if (!m_crcKnown)
        return false;
    *crc = m_crc;
    *size = m_crcSize;
    return true;
}

void UI_HTTP_Downloader::SetTransferCrc(bool known, uint32_t crc, uint64_t size) {
    m_crcKnown = known;
    m_crc = crc;
    m_crcSize = size;
}

} // namespace download
