#pragma once
// What the long commands tell while they run, in one form chosen for the run:
// - with --json, one object per line on standard output for every event (see the README);
// - on a terminal, one live line per job, redrawn in place: phase, files done/total, bytes,
//   speed, time left;
// - otherwise (a pipe, a log file), one line per phase and one at each job's end.
// Errors go to standard error in every form, one line each, Korean with the English code.
// Any thread: the workers report through it.
#include "cli/CliCommand.h"
#include "cli/CliJson.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace cli {

// How a job ended: "ok", "failed", "interrupted" or "up-to-date".
struct JobEnd {
    const char* result = "ok";
    int files = 0; // listed
    int good = 0;
    int failed = 0;
    uint64_t bytes = 0;
};

class CliReport {
  public:
    // jobs: one name each ("download", or a medium's drive "E:").
    CliReport(CliContext& context, std::vector<std::string> jobs);
    CliReport(const CliReport&) = delete;
    CliReport& operator=(const CliReport&) = delete;

    void Phase(size_t job, const char* phase, int files = 0, uint64_t bytes = 0);
    // The phase's bytes done so far, and the files done.
    void Progress(size_t job, uint64_t bytes, int files);
    void FileDone(size_t job, const std::string& path);
    void FileFailed(size_t job, const std::string& path, const char* code, const std::string& message);
    void Retry(size_t job, int attempt, int seconds, const char* code);
    // "mirevo-cli: E: <message> (<code>)" on standard error; with --json an "error" event too.
    void Error(size_t job, const std::string& message, const std::string& code);
    void End(size_t job, const JobEnd& end);
    // The last event of a run: with --json {"event":"summary",...}. Returns the exit code.
    int Summary(int exitCode);
    // On a terminal, redraws the live lines; call it every few hundred milliseconds.
    void Draw();

  private:
    struct Job {
        std::string name;
        std::string phase = "start";
        int files = 0, filesDone = 0;
        uint64_t bytes = 0, bytesDone = 0;
        std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point phaseStart = started;
        const char* result = nullptr; // set when the job ended
    };
    Json::Value JobEvent(const char* event, size_t job) const; // {"event": …, "job": …}
    void Event(Json::Value event);
    std::string LiveLine(const Job& job) const;
    void PrintErrorLocked(size_t job, const std::string& message, const std::string& code);
    void DrawLocked();
    void EraseLocked();

    CliContext& m_context;
    const bool m_json;
    const bool m_terminal;
    std::mutex m_mutex;
    std::vector<Job> m_jobs;
    int m_drawn = 0; // live lines on the terminal above the cursor
};

} // namespace cli
