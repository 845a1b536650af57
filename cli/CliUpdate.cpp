/*
 * Takes a vehicle from the server's catalogue to a checked set of file lists, reporting each
 * failure on the caller's job. The order matters: a session must exist before the catalogue is
 * asked, the vehicle must be selected before its version is looked up, and the lists come last.
 * Each failure passes through one of two helpers, which differ in whether the caller receives a
 * reason for the server.
 */
#include "cli/CliUpdate.h"

#include "app/FailureTexts.h"
#include "base/DebugLog.h"
#include "cli/CliSession.h"
#include "download/DownloadEvents.h"
#include "platform/Console.h"
#include "service/ServiceApi.h"
#include "service/SessionToken.h"
#include "service/UpdateFacts.h"
#include "workflow/DownloadLocation.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleSelection.h"
#include "workflow/versions/VersionRecord.h"

namespace cli {
namespace {

// The vehicle's rows in the catalogue become the current selection (and so the folder name F).
bool SelectVehicle(const std::string& model, const std::string& submodel, const std::string& token) {
    // Both codes must match, as a submodel is looked for only under its own model. The first match
    // wins; without one the earlier selection stays.
    for (const workflow::ModelEntry& m : workflow::ParseModelList(service::NAVI_SVAPI_MODEL_LIST(token))) {
        for (const workflow::SubmodelEntry& s : m.submodels) {
            if (m.code == model && s.code == submodel) {
                workflow::SetSelection(workflow::SelectionFromRows(m, s));
                return true;
            }
        }
    }
    return false;
}

// Either pointer may be null, and an empty text stands in for it, because %s must not receive
// null.
void LogEngineMessage(const char* text, const char* title) {
    base::LogBoth("[%s] %s", title ? title : "", text ? text : "");
}

} // namespace

void QuietEngineMessages() {
    download::SetShowMessageHandler(&LogEngineMessage);
}

int FetchUpdate(const std::string& model, const std::string& submodel, const CliSession& session,
                CliReport& report, size_t job, download::FileListTotals& totals,
                app::FailureReason& failure) {
    failure = app::FailureReason::kNone;
    report.Phase(job, "lists");
    // A call that Ctrl-C or SIGTERM cut short is no fault of the server's.
    const auto toldInterrupted = [&] {
        // Asked at the moment of failure, so a call cut short by the user is reported as
        // "interrupted" and not as a server fault.
        if (platform::InterruptRequested())
            report.Error(job, "중단되었습니다. 이동식 저장매체와 받은 파일은 그대로입니다.", "interrupted");
        return platform::InterruptRequested();
    };
    const auto fail = [&](const std::string& message, const char* code) {
        // Leaves failure at kNone, so the caller has nothing to pass on to the server.
        if (!toldInterrupted())
            report.Error(job, message, code);
        return -1;
    };
    // A failure of the update itself: told as every face tells it, and kept for the server's report.
    const auto failWith = [&](app::FailureReason reason) {
        if (toldInterrupted())
            return -1;
        // Set only after the interrupt check: an interrupted run keeps kNone.
        failure = reason;
        const app::FailureTexts& texts = app::TextsFor(reason);
        report.Error(job, std::string(texts.cliLine), std::string(texts.cliCode));
        return -1;
    };
    if (toldInterrupted())
        return -1;
    if (session.Token().empty())
        return fail(
            "업데이트 서버에 연결하지 못했습니다. 서버 주소와 네트워크를 확인한 후 다시 실행해 주세요.",
            "no-session");
    service::SetAccessToken(session.Token());
    if (!SelectVehicle(model, submodel, session.Token()))
        return fail("서버의 차량 목록에 " + model + " " + submodel +
                        " 차량이 없습니다. 차종과 모델명을 확인해 주세요.",
                    "no-vehicle");
    // Both are needed: the refresh must return 1, and the latest update must have an id.
    if (workflow::RefreshLocalVersionRecord() != 1 || service::Facts().latest.updateId.empty())
        return failWith(app::FailureReason::kLatestUnavailable);
    const int fetched =
        download::FetchFileLists(workflow::FileListContextAt(workflow::CurrentDownloadLocation()), &totals);
    // Any negative result becomes -1 with a reason; 0 and 1 pass through unchanged.
    return fetched < 0 ? failWith(app::FailureReason::kListUnusable) : fetched;
}

} // namespace cli
