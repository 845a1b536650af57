#pragma once
// The self-update check of the start, run once the window shows: the service is asked on a
// worker, so that a slow or stalled server never keeps the window from appearing, and the answer
// is taken on the user-interface thread, where the question is asked. An accepted update is
// fetched on a worker too, under the wait popup. Until the check has ended the start screen waits
// (AppState::startCheckPending); a refused or fetched update ends the program.
#include <functional>
#include <memory>
#include <string>

#include "workflow/WorkerThread.h"

namespace app {

struct SelfUpdateSteps {
    std::function<std::string()> askService; // worker: the downloader-version answer
    // UI thread: 1 go on, 0 the user accepted, −1 refused (the step has ended the program).
    std::function<int(const std::string& answer)> decide;
    std::function<bool()> fetchAndStart; // worker: download and start the new program
    std::function<void(const std::string& line1, const std::string& line2)> openWait;
    std::function<void()> closeWait;
    // UI thread: the failed fetch told in Korean.
    std::function<void(const std::string& text)> tellFailure;
    std::function<void()> endProgram; // UI thread: the plain exit without asking
    // Runs a step on the UI thread at its next turn (any thread may call it).
    std::function<void(std::function<void()>)> post;
};

class SelfUpdateStart {
  public:
    explicit SelfUpdateStart(SelfUpdateSteps steps);
    ~SelfUpdateStart();
    SelfUpdateStart(const SelfUpdateStart&) = delete;
    SelfUpdateStart& operator=(const SelfUpdateStart&) = delete;

    // UI thread: marks the check pending and asks the service on a worker.
    void Begin();
    // Stops the worker (at the end of the run).
    void Stop();

  private:
    void Decide(const std::string& answer);
    void Fetched(bool started);

    SelfUpdateSteps m_steps;
    workflow::WorkerThread m_worker;
    // Posted steps reach this object only while it lives.
    std::shared_ptr<SelfUpdateStart*> m_self;
};

} // namespace app
