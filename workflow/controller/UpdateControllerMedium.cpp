// The medium of a run: taking it from the user's choice, the format question keyed by its identity,
// the outcomes its workers hand over, and how a run that failed ends.
#include "base/DebugLog.h"
#include "workflow/controller/ControllerText.h"
#include "workflow/controller/UpdateController.h"

#include <algorithm>
#include <variant>

namespace workflow {

namespace {

// "D:\\Download\\CAR\\a.bin" → "\\a.bin": the batch reports full paths, the lists relative ones.
std::string RelativeTo(const std::string& folder, const std::string& path) {
    if (!folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == '\\')
        return path.substr(folder.size());
    return path;
}

} // namespace

void UpdateController::TakeMedium() {
    media::Medium now = m_services.chosenMedium ? m_services.chosenMedium() : media::Medium{};
    const bool same = now.root == m_medium.root && now.identity == m_medium.identity;
    if (same && m_mediumTaken)
        return;
    if (!same)
        m_formatConsent.reset();
    m_mediumTaken = true;
    m_medium = std::move(now);
    base::LogBoth("[UpdateController] medium of this run: %s",
                  m_medium.Empty() ? "none (download to the PC only)" : media::MediumName(m_medium).c_str());
    if (m_services.compareWithMedium)
        m_services.compareWithMedium(m_medium);
    RefreshUpToDate();
}

void UpdateController::OnDrivesChanged() {
    // An answer given for the drives as they were does not hold for the drives as they are.
    m_formatConsent.reset();
    if (GetCurrentUpdateState() == CURRENT_STATE_READY)
        TakeMedium();
}

bool UpdateController::AskFormat() {
    const std::string text = FormatQuestionFor(media::MediumName(m_medium));
    if (!Popup(text, kTitleFormat, PopupKind::kYesNoWarning))
        return false;
    m_formatConsent = m_medium.identity;
    return true;
}

bool UpdateController::FormatConsented() const {
    return m_formatConsent && *m_formatConsent == m_medium.identity;
}

void UpdateController::OnMediaOutcome(const media::MediaOutcome& outcome) {
    {
        std::lock_guard lock(m_outcomeMutex);
        m_mediaOutcome = outcome;
    }
    if (std::holds_alternative<media::FormatOutcome>(outcome)) {
        AsyncChangeCurrentUpdateState(CURRENT_STATE_FORMAT_END);
    } else if (std::holds_alternative<media::ClearOutcome>(outcome)) {
        AsyncChangeCurrentUpdateState(CURRENT_STATE_CLEAR_END);
    } else {
        AsyncChangeCurrentUpdateState(CURRENT_STATE_COPY_END);
        AsyncChangeCurrentUpdateState(CURRENT_STATE_COPY_FINISH);
    }
}

template <typename T> std::optional<T> UpdateController::TakeOutcome() {
    std::lock_guard lock(m_outcomeMutex);
    if (!m_mediaOutcome || !std::holds_alternative<T>(*m_mediaOutcome))
        return std::nullopt;
    T outcome = std::get<T>(*m_mediaOutcome);
    m_mediaOutcome.reset();
    return outcome;
}

template std::optional<media::FormatOutcome> UpdateController::TakeOutcome();
template std::optional<media::ClearOutcome> UpdateController::TakeOutcome();
template std::optional<media::InstallOutcome> UpdateController::TakeOutcome();

void UpdateController::RecordFailure(app::FailureReason reason, std::vector<std::string> files) {
    m_result.kind = app::OutcomeKind::kFailed;
    m_result.reason = reason;
    m_result.failedFiles = std::move(files);
    m_result.listed = m_fileCount.load();
    m_result.good = std::max(0, m_result.listed - static_cast<int>(m_result.failedFiles.size()));
    m_result.mediumRoot = m_medium.root;
    app::SetUpdateOutcome(m_result);
}

void UpdateController::FinishFailed(app::FailureReason reason, std::vector<std::string> files) {
    RecordFailure(reason, std::move(files));
    onCopyFinish();
}

// The files found missing or of another size, with those the batch found bad.
std::vector<std::string> UpdateController::IncompleteDownloads(std::vector<std::string> files) const {
    const std::string folder = m_services.location ? m_services.location().vehicleFolder : std::string();
    for (const std::string& failed : FailedFiles()) {
        const std::string relative = RelativeTo(folder, failed);
        if (std::find(files.begin(), files.end(), relative) == files.end())
            files.push_back(relative);
    }
    return files;
}

} // namespace workflow
