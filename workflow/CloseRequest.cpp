#include "workflow/CloseRequest.h"

#include "app/AppState.h"
#include "app/ResultReport.h"
#include "app/UpdateOutcome.h"
#include "service/SessionToken.h"
#include "service/UpdateFacts.h"

#include <mutex>

namespace workflow {

app::ExitRequest CloseRequestNow() {
    const app::UpdateOutcome outcome = app::LastUpdateOutcome();
    const std::string token = service::AccessToken();
    std::string start, end;
    {
        service::UpdateFacts& f = service::Facts();
        std::lock_guard lock(f.mutex); // the update times
        start = f.updateStartTime;
        end = f.updateEndTime;
    }
    app::ExitRequest r = app::CloseRequestFromTimes(start, end, token, outcome);
    // A medium that held the latest versions already: nothing failed and nothing was left undone.
    if (app::App().upToDate.load() != 0 && outcome.kind == app::OutcomeKind::kNone) {
        r.resultCode = 1;
        r.message = app::kReportAlreadyCurrent;
    }
    return r;
}

} // namespace workflow
