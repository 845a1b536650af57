/*
 * Routes download, copy and media events from plain functions to the current update controller.
 * Events that arrive while no controller is set are dropped, so the callbacks may be installed
 * before one exists.
 */
#include "workflow/controller/ControllerRegistry.h"

#include "download/DownloadEvents.h"
#include "workflow/controller/UpdateController.h"

#include <mutex>

namespace workflow {
namespace {

std::mutex g_mutex;
UpdateController* g_controller = nullptr;

template <typename Fn> void WithController(Fn&& fn) {
    // Held for the whole call, so SetCurrentUpdateController(nullptr) returns only once a running
    // handler has ended. For the same reason a handler must not come back into this registry on
    // its own thread, as std::mutex is not recursive.
    std::lock_guard lock(g_mutex);
    if (g_controller)
        fn(*g_controller);
}

} // namespace

void SetCurrentUpdateController(UpdateController* controller) {
    std::lock_guard lock(g_mutex);
    g_controller = controller;
}

void DownloadProgressCallback(int event, uint32_t low, uint32_t high, const char* text) {
    WithController([&](UpdateController& c) { c.OnDownloadProgress(event, low, high, text); });
}

void CopyProgressCallback(int event, uint32_t low, uint32_t high, const char* text) {
    WithController([&](UpdateController& c) { c.OnCopyProgress(event, low, high, text); });
}

void HandOutcomeToController(const media::MediaOutcome& outcome) {
    WithController([&](UpdateController& c) { c.OnMediaOutcome(outcome); });
}

void EnableButtonGroupOfController(int enabled) {
    WithController([&](UpdateController& c) { c.OnBatchStoppedPaused(enabled); });
}

void InstallControllerSeams() {
    download::SetDownloadProgressCallback(&DownloadProgressCallback);
    download::SetButtonGroupForwarder(&EnableButtonGroupOfController);
}

} // namespace workflow
