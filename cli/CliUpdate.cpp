#include "cli/CliUpdate.h"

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

void LogEngineMessage(const char* text, const char* title) {
    base::LogBoth("[%s] %s", title ? title : "", text ? text : "");
}

} // namespace

void QuietEngineMessages() {
    download::SetShowMessageHandler(&LogEngineMessage);
}

int FetchUpdate(const std::string& model, const std::string& submodel, const CliSession& session,
                CliReport& report, size_t job, download::FileListTotals& totals) {
    report.Phase(job, "lists");
    // A call that Ctrl-C or SIGTERM cut short is no fault of the server's.
    const auto toldInterrupted = [&] {
        if (platform::InterruptRequested())
            report.Error(job, "중단되었습니다. 이동식 저장매체와 받은 파일은 그대로입니다.", "interrupted");
        return platform::InterruptRequested();
    };
    if (toldInterrupted())
        return -1;
    if (session.Token().empty()) {
        if (toldInterrupted())
            return -1;
        report.Error(
            job, "업데이트 서버에 연결하지 못했습니다. 서버 주소와 네트워크를 확인한 후 다시 실행해 주세요.",
            "no-session");
        return -1;
    }
    service::SetAccessToken(session.Token());
    if (!SelectVehicle(model, submodel, session.Token())) {
        if (toldInterrupted())
            return -1;
        report.Error(job,
                     "서버의 차량 목록에 " + model + " " + submodel +
                         " 차량이 없습니다. 차종과 모델명을 확인해 주세요.",
                     "no-vehicle");
        return -1;
    }
    if (workflow::RefreshLocalVersionRecord() != 1 || service::Facts().latest.updateId.empty()) {
        if (toldInterrupted())
            return -1;
        report.Error(job, "서버에서 최신 버전 정보를 받지 못했습니다. 잠시 후에 다시 실행해 주세요.",
                     "no-latest");
        return -1;
    }
    const int fetched =
        download::FetchFileLists(workflow::FileListContextAt(workflow::CurrentDownloadLocation()), &totals);
    if (fetched < 0 && !toldInterrupted())
        report.Error(job, "서버에서 파일 목록을 받지 못했습니다. 잠시 후에 다시 실행해 주세요.",
                     "file-lists");
    return fetched;
}

} // namespace cli
