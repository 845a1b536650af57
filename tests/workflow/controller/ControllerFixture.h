#pragma once
// A controller with recording screen hooks and scripted services; the process state it reads
// (selected drive, worker results, copy-finished flag) is reset around each test.
#include <gtest/gtest.h>

#include "workflow/controller/UpdateController.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace workflow {
// Failure messages name the states.
void PrintTo(UpdateState state, std::ostream* out);
} // namespace workflow

namespace controllertest {

// The states the screen was told of, in order.
using States = std::vector<workflow::UpdateState>;

struct Recorder {
    States states;
    std::vector<std::string> popups; // "title|text"
    std::vector<bool> popupAnswers;  // answers in order; empty: yes
    std::vector<std::string> faces;  // "start:1", "pause:1", ...
    std::string mainText;
    bool mainEnabled = true;
    bool setupEnabled = true;
    bool homeVisible = true;
    bool closeEnabled = true;
    int waitOpened = 0, waitClosed = 0;
    int serverWaits = 0; // of waitOpened: waits that offer to end the program
    std::vector<std::string> waitLines;
    int finishShown = 0, upToDateEnds = 0;

    // Services.
    std::vector<int> fetchResults; // returned in order; the last one repeats
    int fetchCalls = 0;
    std::function<void()> fetchWait; // runs inside the fetch (on its worker when steps run there)
    bool stepsOnWorker = false;
    workflow::ListTotals totals;
    bool diskHasRoom = true, mediumHasRoom = true;
    std::vector<uint64_t> freeSpaceAsked;
    int downloadStarts = 0, pauses = 0, stops = 0, workerStops = 0;
    bool downloadStartsOk = true;
    std::vector<std::string> formats, clears, deleted;
    std::vector<std::string> installs;      // "source|target"
    std::vector<std::string> installMounts; // where each copy's medium is mounted
    bool mediumCurrent = false;
    uint64_t tick = 0;
    // The medium: the selected drive, described with this device number; still there while same.
    uint64_t mediumDevice = 1;
    uint64_t mediumCapacity = 16ull << 30;
    bool sameMedium = true;
    bool writeProtected = false;
    bool downloadFolderOnMedium = false;
    std::vector<std::string> compared; // the roots whose records were read
    std::vector<std::string> incomplete;
    bool quitting = false;
    int quitAtPopup = 0; // the program ends while this popup (1 = the first) is up; 0: never
    int prepareResult = 1, prepares = 0;
};

class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void MakeController();
    void SelectDrive(const std::string& root);
    // Main button up to a running download of `need` files of 100 bytes each.
    void StartDownloading(int need);
    // The batch's reports for one file (total, bytes, done).
    void ReportFile(const char* path, uint64_t size, uint64_t bytes, int result = 0);
    void Event(int event, uint64_t value = 0, const char* text = nullptr);
    // A worker's outcome, handled at the next tick.
    void Outcome(const media::MediaOutcome& outcome);
    // A copy of `listed` files of which the last `failed` did not reach the medium.
    static media::InstallOutcome Copy(int listed, int failed);
    // The controller's state and the one posted for the next tick (-1: none), typed so that a
    // failure names them.
    workflow::UpdateState State() const;
    workflow::UpdateState Pending() const;

    Recorder rec;
    std::unique_ptr<workflow::UpdateController> controller;
};

} // namespace controllertest
