#include "workflow/CatalogueLoader.h"

#include "base/Clock.h"
#include "service/ServiceApi.h"
#include "service/ServiceEndpoint.h"
#include "service/UnsentReports.h"
#include "workflow/ReportingHooks.h"
#include "workflow/SubmodelPicture.h"

#include <mutex>
#include <thread>

namespace workflow {
namespace {

std::string InstallationId() {
    return service::CurrentServiceEndpoint().installationId;
}

// The pause between attempts, in short steps so that a stop request or the program's end does not
// wait for it.
void Pause(const WorkerThread::Context& worker, std::chrono::milliseconds pause) {
    auto end = std::chrono::steady_clock::now() + pause;
    while (std::chrono::steady_clock::now() < end) {
        if (worker.StopRequested() || UI_IsQuitting())
            return;
        std::this_thread::sleep_for(
            std::min<std::chrono::milliseconds>(pause, std::chrono::milliseconds(50)));
    }
}

} // namespace

PictureFetcher CatalogueLoaderOptions::FetchPictureDefault() {
    return FetchImage;
}

void LoadCatalogue(WorkerThread::Context& worker, const CatalogueLoaderOptions& options) {
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        std::string token = service::OpenSession(InstallationId());
        std::string answer = service::NAVI_SVAPI_MODEL_LIST(token);
        Catalogue().Clear();
        Catalogue().Assign(ParseModelList(answer, options.fetch, &worker.StopFlag()));
        if (Catalogue().Count() > 0) {
            // The server answers: what an earlier run could not tell it goes now.
            service::SendKeptReports(UnsentReportsFolder());
            return;
        }
        worker.SetProgress(kLoaderRetrying);
        if (worker.StopRequested())
            return;
        Pause(worker, options.pause);
        if (worker.StopRequested() || UI_IsQuitting())
            return;
    }
}

} // namespace workflow
