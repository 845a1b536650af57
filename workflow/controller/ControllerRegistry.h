#pragma once
// The process's current update controller and the process-wide callbacks that forward to it:
// the download batch's progress callback and "enable again" forwarder, and the copy reporter and
// outcome sink the controller's services start the media workers with. Every callback ignores its event when
// no controller is registered, so a report that arrives after the update screen closed does nothing.
//
// Threads: Set is for the UI thread; the callbacks run on any thread. Unregistering waits for a
// callback that is running at that moment, so the controller may be destroyed right after.
#include "media/MediaOutcomes.h"

#include <cstdint>

namespace workflow {

class UpdateController;

void SetCurrentUpdateController(UpdateController* controller); // null unregisters

void DownloadProgressCallback(int event, uint32_t low, uint32_t high, const char* text);
void CopyProgressCallback(int event, uint32_t low, uint32_t high, const char* text);
void HandOutcomeToController(const media::MediaOutcome& outcome);
void EnableButtonGroupOfController(int enabled);

// Plugs the download callbacks above into the download engine.
void InstallControllerSeams();

} // namespace workflow
