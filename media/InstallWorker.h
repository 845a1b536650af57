#pragma once
// Copying an update onto the medium on a worker thread: each file copied with progress, flushed,
// checked by size, its times carried over; the medium's version records written last, and only
// when every file of the list is on the medium and checked good. Small files are flushed in
// batches and each is reported (in list order) only once its flush succeeded.
#include "media/InstallPlan.h"
#include "media/MediaOutcomes.h"
#include "media/Medium.h"
#include "media/WorkerSlot.h"
#include "platform/Files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// CopyState values.
constexpr int kCopyStarting = 0;
constexpr int kCopyRunning = 1;
constexpr int kCopyStoppedByQuit = 3;

// The copy itself on the caller's thread (the command-line tool and the benchmarks use it). Reports
// events and hands its outcome as the worker does.
InstallOutcome RunInstall(const InstallParam& param);

// Starts InstallWorker with the run's parameters; the worker hands an InstallOutcome to
// param.ports.outcome when it ends. Each run has its own stop token: a run that StopAllWorkers gave up on
// stays stopped, and never writes beside a later one. False when a previous copy is still running after 100
// ms (two copies onto one medium never run together). verify: the copied files are read back.
bool StartInstall(InstallParam param);

// Ends the copy and format workers that are still registered, and the download worker through its
// seam, each within a bounded wait; a worker that does not end in time is abandoned, not killed, and
// reports nothing more. Returns 1.
int StopAllWorkers();

// Asks every running copy (RunInstall may run on several threads, one medium each) to stop once
// the file in hand is copied and checked (a run of small files in hand is settled first): no file
// is left half-written. Each copy then ends stopped, without records. Any thread; a later run
// starts with its own, unasked.
void RequestStopAfterCurrentFile();

int CopyState();
bool StoppedByQuit();
bool CopyStopRequested();    // StopAllWorkers asked the current copy run to stop
int InstallWorkersRunning(); // copy runs still going, abandoned ones included
WorkerSlot& InstallWorkerSlot();

} // namespace media
