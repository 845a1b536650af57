/*
 * Keeps one record per job under a mutex and turns the workers' calls into JSON events, plain
 * lines or a redraw, whichever the run's form asks for. Phase starts a job's counters afresh and
 * Progress only stores new ones, which reach a terminal with the next redraw. An error first wipes
 * the live lines, and the redraw after it puts them back below the error. End sets the job's
 * result, and Summary gathers the results, so it belongs after the last End.
 */
#include "cli/CliReport.h"

#include "platform/Console.h"

#include <cstdio>

namespace cli {
namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    return text;
}

// "download: " and "E: " lead a job's plain lines.
std::string Lead(const std::string& name) {
    return name + (!name.empty() && name.back() == ':' ? " " : ": ");
}

} // namespace

// JSON rules out the live lines even on a terminal, since their escape sequences would mix with
// the objects. Descriptor 1 is standard output.
CliReport::CliReport(CliContext& context, std::vector<std::string> jobs)
    : m_context(context), m_json(context.json), m_terminal(!context.json && platform::IsTerminal(1)) {
    // A name's position here is the job number the other methods take. They index m_jobs with it
    // unchecked, and the vector keeps its size from here on.
    for (std::string& name : jobs)
        m_jobs.push_back(Job{std::move(name)});
}

Json::Value CliReport::JobEvent(const char* event, size_t job) const {
    Json::Value e(Json::objectValue);
    e["event"] = event;
    e["job"] = m_jobs[job].name;
    return e;
}

// Takes no lock itself: the callers hold m_mutex, which is not recursive and keeps the lines of
// different threads apart. Outside JSON mode the event is dropped.
void CliReport::Event(Json::Value event) {
    if (m_json)
        m_context.out << JsonLine(event) << std::flush;
}

void CliReport::Phase(size_t job, const char* phase, int files, uint64_t bytes) {
    std::lock_guard lock(m_mutex);
    Job& j = m_jobs[job];
    j.phase = phase;
    j.files = files;
    // The counters and the clock start again with each phase, so that speed and time left describe
    // this phase alone; j.started stays, for the total in End.
    j.filesDone = 0;
    j.bytes = bytes;
    j.bytesDone = 0;
    j.phaseStart = std::chrono::steady_clock::now();
    Json::Value e = JobEvent("phase", job);
    e["phase"] = phase;
    e["files"] = files;
    e["bytes"] = Json::UInt64(bytes);
    Event(e);
    if (m_terminal) {
        DrawLocked();
    } else if (!m_json) {
        m_context.out << Lead(j.name) << phase;
        // A phase with neither files nor bytes prints its bare name instead of "(0 files, 0.0
        // MB)".
        if (files > 0 || bytes > 0)
            m_context.out << " (" << files << " files, " << Megabytes(bytes) << ")";
        m_context.out << "\n" << std::flush;
    }
}

// Writes nothing, so workers can call it often. The values are the phase's totals so far, not
// increments.
void CliReport::Progress(size_t job, uint64_t bytes, int files) {
    std::lock_guard lock(m_mutex);
    m_jobs[job].bytesDone = bytes;
    m_jobs[job].filesDone = files;
}

void CliReport::FileDone(size_t job, const std::string& path) {
    std::lock_guard lock(m_mutex);
    Json::Value e = JobEvent("file_done", job);
    e["path"] = path;
    Event(e);
}

void CliReport::FileFailed(size_t job, const std::string& path, const char* code,
                           const std::string& message) {
    std::lock_guard lock(m_mutex);
    Json::Value e = JobEvent("file_failed", job);
    e["path"] = path;
    e["error"] = code;
    e["message"] = message;
    Event(e);
    PrintErrorLocked(job, message + ": " + path, code);
}

void CliReport::Retry(size_t job, int attempt, int seconds, const char* code) {
    std::lock_guard lock(m_mutex);
    Json::Value e = JobEvent("retry", job);
    e["attempt"] = attempt;
    e["wait_s"] = seconds;
    e["error"] = code;
    Event(e);
    if (!m_json && !m_terminal)
        m_context.out << Lead(m_jobs[job].name) << "retry " << attempt << " in " << seconds << " s (" << code
                      << ")\n"
                      << std::flush;
}

// Leaves the job's result unset: if no End follows, Summary lists the job as "failed".
void CliReport::Error(size_t job, const std::string& message, const std::string& code) {
    std::lock_guard lock(m_mutex);
    Json::Value e = JobEvent("error", job);
    e["error"] = code;
    e["message"] = message;
    Event(e);
    PrintErrorLocked(job, message, code);
}

// The job's name leads unless it is the command's only job.
void CliReport::PrintErrorLocked(size_t job, const std::string& message, const std::string& code) {
    // The live lines go first, otherwise the error would land beneath them and the next redraw
    // would move up by the wrong number of lines.
    EraseLocked();
    const std::string who = m_jobs.size() > 1 ? m_jobs[job].name + " " : "";
    m_context.err << "mirevo-cli: " << Printable(who + message + " (" + code + ")") << "\n" << std::flush;
}

void CliReport::End(size_t job, const JobEnd& end) {
    std::lock_guard lock(m_mutex);
    Job& j = m_jobs[job];
    // Only the pointer is kept, so the text must outlive the report, as a string literal does.
    j.result = end.result;
    Json::Value e = JobEvent("end", job);
    e["result"] = end.result;
    e["files"] = end.files;
    e["good"] = end.good;
    e["failed"] = end.failed;
    e["bytes"] = Json::UInt64(end.bytes);
    e["seconds"] = Seconds(j.started);
    Event(e);
    if (m_terminal) {
        DrawLocked();
    } else if (!m_json) {
        m_context.out << Lead(j.name) << end.result << ": " << end.good << " of " << end.files
                      << " files good";
        if (end.failed > 0)
            m_context.out << ", " << end.failed << " failed";
        m_context.out << "\n" << std::flush;
    }
}

int CliReport::Summary(int exitCode) {
    std::lock_guard lock(m_mutex);
    Json::Value e(Json::objectValue);
    e["event"] = "summary";
    e["exit"] = exitCode;
    Json::Value jobs(Json::objectValue);
    // A job that never reached End counts as "failed". The names are the keys, so two jobs of the
    // same name would share one entry.
    for (const Job& j : m_jobs)
        jobs[j.name] = j.result ? j.result : "failed";
    e["jobs"] = jobs;
    Event(e);
    return exitCode;
}

void CliReport::Draw() {
    std::lock_guard lock(m_mutex);
    DrawLocked();
}

std::string CliReport::LiveLine(const Job& j) const {
    const double seconds = Seconds(j.phaseStart);
    // In the first half second the rate would jump about, so speed stays 0 and the line carries no
    // speed or time left.
    const double speed = seconds > 0.5 ? static_cast<double>(j.bytesDone) / seconds : 0;
    char line[256];
    const char* phase = j.result ? j.result : j.phase.c_str();
    if (j.files == 0 && j.bytes == 0) { // a phase without files: fetching lists, formatting, clearing
        std::snprintf(line, sizeof line, "%-8s %s", j.name.c_str(), phase);
        return line;
    }
    int n = std::snprintf(line, sizeof line, "%-8s %-10s %d/%d files  %s/%s", j.name.c_str(), phase,
                          j.filesDone, j.files, Megabytes(j.bytesDone).c_str(), Megabytes(j.bytes).c_str());
    // snprintf returns the length the whole text would need, or a negative value on error. Only a
    // text that fitted leaves a valid offset n at which to append.
    if (!j.result && speed > 0 && n > 0 && static_cast<size_t>(n) < sizeof line) {
        // With 300 MB left at 4 MB/s this gives 75 seconds, shown as "1:15 left". Counts at or
        // past the listed size give 0 and keep the unsigned subtraction from wrapping.
        const double left = j.bytes > j.bytesDone ? static_cast<double>(j.bytes - j.bytesDone) / speed : 0;
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "  %.1f MB/s  %d:%02d left",
                      speed / 1048576.0, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    }
    return line;
}

// The live lines sit above the cursor: it goes back up over them and writes them anew.
void CliReport::DrawLocked() {
    if (!m_terminal)
        return;
    // With two jobs drawn, this moves the cursor up two lines, onto the first job's line. After an
    // erase m_drawn is 0 and drawing starts where the cursor stands.
    if (m_drawn > 0)
        m_context.out << "\x1b[" << m_drawn << "A";
    for (const Job& j : m_jobs)
        m_context.out << "\r\x1b[K" << Printable(LiveLine(j)) << "\n";
    m_context.out << std::flush;
    m_drawn = static_cast<int>(m_jobs.size());
}

// Clears the live lines before an error is written, so that the error stays above them.
void CliReport::EraseLocked() {
    if (!m_terminal || m_drawn == 0)
        return;
    m_context.out << "\x1b[" << m_drawn << "A\r\x1b[J" << std::flush;
    m_drawn = 0;
}

} // namespace cli
