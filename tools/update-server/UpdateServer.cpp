/*
 * Runs the HTTP or HTTPS service that hands out the catalogue, file lists, downloads and pictures,
 * with faults on request. Start loads the content, opens the journal, binds the port and runs the
 * library's loop on a thread of its own; Stop ends that loop and joins the thread. Most handlers
 * make a journal entry, check the access token, build a JSON value and finish through
 * Impl::Answer, which sends and journals it. Handlers run on worker threads at the same time, so
 * the state they change sits behind mutexes or in atomics.
 */
#include "tools/update-server/UpdateServer.h"

#include "tools/update-server/ContentStore.h"
#include "tools/update-server/DownloadResponder.h"
#include "tools/update-server/FileListCache.h"
#include "tools/update-server/Journal.h"
#include "tools/update-server/SessionRegistry.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace updateserver {

// Shared by the handlers, which point to it, so it must outlive the server loop. downloads keeps
// references to options, content, lists and journal and is declared after them, so it is destroyed
// before them.
struct UpdateServer::Impl {
    ServerOptions options;
    ContentStore content;
    FileListCache lists;
    Journal journal;
    SessionRegistry sessions;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    std::atomic<bool> stopping{false}; // ends the latency waits, so a stop is never held up by them
    std::atomic<int> port{0};
    std::atomic<int> modelListCalls{0};
    std::unique_ptr<DownloadResponder> downloads;

    void Routes();
    bool Authorised(const httplib::Request& req, httplib::Response& res, Json::Value& entry);
    void Answer(httplib::Response& res, const Json::Value& body, Json::Value& entry);
    void SessionCall(const httplib::Request& req, httplib::Response& res);
    // Waits ms (until a stop), as a server slow to answer.
    void Hold(int64_t ms) const {
        // Sleeps in steps of 10 ms so that a stop is noticed soon; 0 ms returns at once. The wait
        // keeps its worker thread busy.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end && !stopping.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void StatusCall(const httplib::Request& req, httplib::Response& res);
    void FileListCall(const httplib::Request& req, httplib::Response& res);
    void BadListAnswer(httplib::Response& res, Json::Value& entry);
    std::string BaseUrl(const httplib::Request& req) const;
};

namespace {

constexpr size_t kWorkerThreads = 32;

// Bodies arrive with a terminating zero byte; it is not part of the JSON.
std::string BodyText(const httplib::Request& req) {
    std::string body = req.body;
    // Strips several trailing zero bytes as well as one.
    while (!body.empty() && body.back() == '\0')
        body.pop_back();
    return body;
}

// A body that is not valid JSON comes back as a JSON string of its text, so the journal still
// shows what the client sent.
Json::Value BodyJson(const httplib::Request& req) {
    Json::Value value;
    std::string text = BodyText(req);
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        return Json::Value(text);
    return value;
}

// The fields common to the service calls; the handlers add their own and the status. The two
// headers are recorded only if sent, so the journal tells a missing header from an empty one.
Json::Value Entry(const char* event, const httplib::Request& req) {
    Json::Value entry(Json::objectValue);
    entry["event"] = event;
    entry["method"] = req.method;
    entry["path"] = req.path;
    if (req.has_header("X-HTTP-Method-Override"))
        entry["override"] = req.get_header_value("X-HTTP-Method-Override");
    if (req.has_header("x-access-token"))
        entry["token"] = req.get_header_value("x-access-token");
    return entry;
}

// Leading spaces are dropped so that " DELETE" still compares equal to "DELETE".
std::string Override(const httplib::Request& req) {
    std::string value = req.get_header_value("X-HTTP-Method-Override");
    while (!value.empty() && value.front() == ' ')
        value.erase(value.begin());
    return value;
}

std::string ToJsonText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

} // namespace

// The Host header is preferred so that picture links lead to the address the client itself used.
// The fallback takes the bound port, not options.port, which may be 0.
std::string UpdateServer::Impl::BaseUrl(const httplib::Request& req) const {
    std::string host = req.get_header_value("Host");
    if (host.empty())
        host = options.bind + ":" + std::to_string(port.load());
    return std::string(options.https ? "https" : "http") + "://" + host;
}

// When this returns false the 401 answer is set and the entry journaled, so the caller has nothing
// left to do but return. Anything the journal should show about a refused call must be in the
// entry beforehand.
bool UpdateServer::Impl::Authorised(const httplib::Request& req, httplib::Response& res, Json::Value& entry) {
    if (sessions.IsValid(req.get_header_value("x-access-token")))
        return true;
    res.status = 401;
    res.set_content("{\"error\":\"invalid or missing x-access-token\"}", "application/json; charset=utf-8");
    entry["status"] = 401;
    journal.Write(entry);
    return false;
}

// The last step of a successful call: it journals the entry, so extra fields have to be added
// before it.
void UpdateServer::Impl::Answer(httplib::Response& res, const Json::Value& body, Json::Value& entry) {
    res.status = 200;
    res.set_content(ToJsonText(body), "application/json; charset=utf-8");
    entry["status"] = 200;
    journal.Write(entry);
}

void UpdateServer::Impl::SessionCall(const httplib::Request& req, httplib::Response& res) {
    // A session can be ended by DELETE or by a POST that carries the override header.
    bool remove = req.method == "DELETE" || Override(req) == "DELETE";
    Json::Value entry = Entry(remove ? "session_delete" : "session_create", req);
    if (remove) {
        // Waits before the token check, so a refused removal is just as slow. Creating a session
        // is not held.
        Hold(options.slowExitMs);
        if (!Authorised(req, res, entry))
            return;
        // Removed before the answer is set, so the token is already dead when the client hears of
        // it.
        sessions.Remove(req.get_header_value("x-access-token"));
        Answer(res, Json::Value(Json::objectValue), entry);
        return;
    }
    Json::Value body = BodyJson(req);
    entry["body"] = body;
    std::string token = sessions.Create();
    entry["issued"] = token;
    Json::Value answer(Json::objectValue);
    // The client gets the token under the same name that it uses as a header in later calls.
    answer["x-access-token"] = token;
    Answer(res, answer, entry);
}

void UpdateServer::Impl::StatusCall(const httplib::Request& req, httplib::Response& res) {
    Hold(options.slowExitMs);
    Json::Value entry = Entry("report", req);
    // The body is added before the token check because Authorised writes the entry on refusal; a
    // report with a dead token is journaled with its content.
    entry["body"] = BodyJson(req);
    if (!Authorised(req, res, entry))
        return;
    Answer(res, Json::Value(Json::objectValue), entry);
}

// The checks run in the order token, update, fault: an unknown update gets 404 even when a bad
// list is asked for. Three of the list faults replace the whole body, the others change entries in
// the loop below.
void UpdateServer::Impl::FileListCall(const httplib::Request& req, httplib::Response& res) {
    Json::Value entry = Entry("file_list", req);
    if (!Authorised(req, res, entry))
        return;
    std::optional<std::filesystem::path> tree = content.UpdateTree(req.matches[1], req.matches[2]);
    if (!tree) {
        res.status = 404;
        entry["status"] = 404;
        journal.Write(entry);
        return;
    }
    const std::string& fault = options.badList;
    if (fault == "html" || fault == "truncated" || fault == "deep") {
        BadListAnswer(res, entry);
        return;
    }
    Json::Value answer(Json::objectValue);
    answer["files"] = Json::Value(Json::arrayValue);
    for (const auto& [path, file] : lists.List(*tree)) {
        // Leaves "files" an empty array, so the answer is still well-formed JSON.
        if (fault == "empty")
            break;
        Json::Value f(Json::objectValue);
        f["path"] = path;
        f["modified_date"] = static_cast<Json::Int64>(file.modified);
        f["size"] = static_cast<Json::UInt64>(file.size);
        bool wrong = !options.wrongCrc.empty() &&
                     (options.wrongCrc == "*" || path.find(options.wrongCrc) != std::string::npos);
        // Flipping a fixed set of bits gives a value that differs from the real CRC whatever that
        // is. Only this copy changes; the cached CRC, and with it the download's ETag, stays
        // right.
        const uint32_t crc = wrong ? file.crc ^ 0x5A5A5A5Au : file.crc;
        f["crc"] = static_cast<Json::UInt>(crc);
        // The faults of one entry hit the first; a signed CRC is how some publishers write all.
        const bool first = answer["files"].empty();
        // The same 32 bits read as signed and written as a string: 0xFFFFFFFF becomes "-1", while
        // values below 0x80000000 keep their digits. A wrong CRC set above is carried along.
        if (fault == "signed-crc")
            f["crc"] = std::to_string(static_cast<int32_t>(crc));
        else if (fault == "missing-crc" && first)
            f.removeMember("crc");
        else if (fault == "null-date" && first)
            f["modified_date"] = Json::Value();
        answer["files"].append(f);
    }
    if (!fault.empty())
        entry["fault"] = fault;
    Answer(res, answer, entry);
}

// A 200 answer to a list request that holds no readable list: a proxy's or a maintenance page, a
// list cut off mid-way, or JSON nested deeper than any reader goes.
void UpdateServer::Impl::BadListAnswer(httplib::Response& res, Json::Value& entry) {
    res.status = 200;
    if (options.badList == "html") {
        res.set_content("<html><head><title>Maintenance</title></head><body><h1>Back soon</h1></body></html>",
                        "text/html");
    } else if (options.badList == "truncated") {
        // Breaks off inside the name of a key, so no parser can complete it.
        res.set_content("{\"files\":[{\"path\":\"/NAVI/a.dat\",\"modified_date\":1700000000,\"size\":10,\"cr",
                        "application/json; charset=utf-8");
    } else {
        // The remaining kind is "deep", as the caller passes on only three. The brackets are
        // balanced, so the text is well-formed and only its depth, in about 200 KB, is the
        // trouble.
        const size_t depth = 100000;
        res.set_content("{\"files\":" + std::string(depth, '[') + std::string(depth, ']') + "}",
                        "application/json; charset=utf-8");
    }
    entry["status"] = 200;
    entry["fault"] = options.badList;
    journal.Write(entry);
}

// The library matches a pattern against the whole path, so ".../files" does not also catch
// ".../files/downloads". Handlers hold this pointer, which stays valid because the destructor of
// UpdateServer stops the loop before Impl goes.
void UpdateServer::Impl::Routes() {
    httplib::Server& s = *server;
    // Answered without a token, since a client may ask before it has a session.
    s.Get("/update/v1/downloader/latest", [this](const httplib::Request& req, httplib::Response& res) {
        Json::Value entry = Entry("downloader_version", req);
        Answer(res, content.DownloaderAnswer(), entry);
    });
    // One handler for both methods, as SessionCall itself decides between creating and removing.
    auto session = [this](const httplib::Request& req, httplib::Response& res) { SessionCall(req, res); };
    s.Post("/update/v1/server/session", session);
    s.Delete("/update/v1/server/session", session);
    auto status = [this](const httplib::Request& req, httplib::Response& res) { StatusCall(req, res); };
    s.Post("/update/v1/server/session/status", status);
    s.Put("/update/v1/server/session/status", status);
    s.Get("/update/v1/model/list", [this](const httplib::Request& req, httplib::Response& res) {
        Json::Value entry = Entry("model_list", req);
        if (!Authorised(req, res, entry))
            return;
        // Counted after the token check, so refused calls do not use up the failures. With
        // failModelList 2 the counter gives 0 and 1 for two 500 answers, and the third call gets
        // the list.
        if (modelListCalls.fetch_add(1) < options.failModelList) {
            res.status = 500;
            entry["status"] = 500;
            journal.Write(entry);
            return;
        }
        Answer(res, content.ModelListAnswer(BaseUrl(req)), entry);
    });
    s.Get(R"(/update/v1/model/([^/]+)/([^/]+)/latest)",
          [this](const httplib::Request& req, httplib::Response& res) {
              Json::Value entry = Entry("latest", req);
              if (!Authorised(req, res, entry))
                  return;
              std::optional<Json::Value> answer = content.LatestAnswer(req.matches[1], req.matches[2]);
              // Covers an unknown pair as well as a submodel that has no update.
              if (!answer) {
                  res.status = 404;
                  entry["status"] = 404;
                  journal.Write(entry);
                  return;
              }
              Answer(res, *answer, entry);
          });
    // Group 1 is the update ID and group 2 the kind. FileListCall and DownloadResponder::Answer
    // read them by number, so both patterns must keep this order.
    s.Get(R"(/update/v1/updates/(\d+)/(map|firmware)/files)",
          [this](const httplib::Request& req, httplib::Response& res) { FileListCall(req, res); });
    // No token check here, and the responder writes its own journal entry.
    s.Get(R"(/update/v1/updates/(\d+)/(map|firmware)/files/downloads)",
          [this](const httplib::Request& req, httplib::Response& res) { downloads->Answer(req, res); });
    s.Get(R"(/pictures/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Json::Value entry = Entry("picture", req);
        std::optional<std::filesystem::path> path = content.PicturePath(req.matches[1]);
        std::ifstream in(path.value_or(""), std::ios::binary);
        // A picture that exists but cannot be opened is answered with 404 too.
        if (!path || !in) {
            res.status = 404;
        } else {
            // The extra parentheses keep this from being read as a function declaration. The
            // picture is held in memory whole before it is sent.
            std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            res.set_content(data, "application/octet-stream");
            res.status = 200;
        }
        entry["status"] = res.status;
        journal.Write(entry);
    });
}

UpdateServer::UpdateServer() : m_impl(std::make_unique<Impl>()) {}

// The loop's thread must be joined before Impl is destroyed: destroying a joinable std::thread
// ends the program.
UpdateServer::~UpdateServer() {
    Stop();
}

// Once true is returned, the server is bound and its loop has started. Each failing step returns
// before the thread is created, so a failed first Start leaves nothing running.
bool UpdateServer::Start(const ServerOptions& options, std::string& error) {
    Impl& impl = *m_impl;
    // Copied, because handlers and the download responder read the options long after the caller's
    // object may be gone.
    impl.options = options;
    impl.stopping.store(false);
    if (!impl.content.Load(options.content, error))
        return false;
    if (!impl.journal.Open(options.journal)) {
        error = "cannot open the journal " + options.journal;
        return false;
    }
    if (options.https) {
        // The constructor loads the certificate and key and reports failure only through is_valid.
        // SSLServer derives from Server, so the steps after this are the same for both.
        auto ssl = std::make_unique<httplib::SSLServer>(options.cert.c_str(), options.key.c_str());
        if (!ssl->is_valid()) {
            error = "cannot load the certificate or key";
            return false;
        }
        impl.server = std::move(ssl);
    } else {
        impl.server = std::make_unique<httplib::Server>();
    }
    // Only SO_REUSEADDR (a restart may bind while old connections linger): with SO_REUSEPORT, the
    // library's default, a second server would share a port that is in use instead of failing.
    impl.server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof yes);
    });
    // Has to exist before the loop runs, because the download route uses it without a check. It
    // gets references to Impl's own members, not to the caller's options.
    impl.downloads =
        std::make_unique<DownloadResponder>(impl.options, impl.content, impl.lists, impl.journal);
    // Enough workers that clients downloading several files at once (each on a connection of its
    // own) are served side by side, as a real service would.
    impl.server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); }; // httplib owns it
    if (options.latencyMs > 0) {
        // Runs before a route is chosen, so the wait covers unknown paths too; Unhandled lets
        // normal handling go on.
        impl.server->set_pre_routing_handler(
            [ms = options.latencyMs, &impl](const httplib::Request&, httplib::Response&) {
                impl.Hold(ms);
                return httplib::Server::HandlerResponse::Unhandled;
            });
    }
    impl.Routes();
    // Binding happens here and not on the thread, so that Start can report a failure and know the
    // real port. Port 0 lets the system choose one.
    int port = options.port == 0
                   ? impl.server->bind_to_any_port(options.bind)
                   : (impl.server->bind_to_port(options.bind, options.port) ? options.port : -1);
    if (port <= 0) {
        error = "cannot bind " + options.bind + ":" + std::to_string(options.port);
        return false;
    }
    // Stored before the loop starts, as BaseUrl may need it for the first request.
    impl.port = port;
    if (!options.portFile.empty())
        std::ofstream(options.portFile) << port << '\n';
    impl.thread = std::thread([&impl] {
        impl.server->listen_after_bind();
        // Set when the loop ends for whatever reason, so the wait below also finishes if listening
        // fails at once.
        impl.listenEnded.store(true);
    });
    // The server's stop() does nothing until its loop runs: a Stop right after Start would leave it
    // listening for good. Start returns once the loop runs.
    while (!impl.server->is_running() && !impl.listenEnded.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The port really bound, also when 0 was asked for; 0 until a Start has bound one.
int UpdateServer::Port() const {
    return m_impl->port.load();
}

// Blocks until the loop ends. It returns at once if no thread was started or it has already been
// joined, so repeated calls are fine.
void UpdateServer::Wait() {
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

// Can be called without a successful Start and more than once, as the destructor calls it again.
// The flag is set first, so that answers waiting in Hold let go and the join does not sit out
// their delay.
void UpdateServer::Stop() {
    m_impl->stopping.store(true);
    if (m_impl->server)
        m_impl->server->stop();
    Wait();
}

} // namespace updateserver
