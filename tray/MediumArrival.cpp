/*
 * Goes from medium root to record path, model code, updater name and program path, and stops at
 * the first step that fails.
 */
#include "tray/MediumArrival.h"

#include "tray/SwVersionRecord.h"
#include "tray/UpdaterChoice.h"

namespace tray {

std::string MediumArrival::OnMediumAdded(std::string_view mediumRoot) const {
    const std::optional<std::string> code = ReadModelCode(RecordPathOnMedium(mediumRoot));
    // An empty code still counts as a record and selects the other editions' updater.
    if (!code)
        return {};
    const std::string path = ProgramPathIn(m_programFolder, UpdaterForModel(*code));
    if (!m_start || !m_start(path))
        return {};
    return path;
}

} // namespace tray
