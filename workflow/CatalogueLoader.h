#pragma once
// The catalogue loader: the worker routine that opens a server session and fills the catalogue.
#include "workflow/ModelCatalogue.h"
#include "workflow/WorkerThread.h"

#include <chrono>

namespace workflow {

constexpr int kLoaderRetrying = 9999; // progress value while a later attempt is pending

struct CatalogueLoaderOptions {
    int attempts = 3;
    std::chrono::milliseconds pause{1000}; // between attempts, also after the last one
    PictureFetcher fetch = FetchPictureDefault();
    static PictureFetcher FetchPictureDefault();
};

// Up to `attempts` times: open a session (the token goes to service/SessionToken), ask for the model list
// with it, and parse it into the catalogue (cleared first). Ends as soon as the catalogue holds a model;
// otherwise sets progress 9999, ends when the stop flag is set, else waits the pause and tries
// again. After the last failed attempt the catalogue stays empty.
void LoadCatalogue(WorkerThread::Context& worker, const CatalogueLoaderOptions& options = {});

} // namespace workflow
