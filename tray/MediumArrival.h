#pragma once
// What the tray program does when a medium appears: read its firmware record and start the
// updater that serves the record's vehicle line. A medium without a record starts nothing.
#include "tray/UpdaterLauncher.h"

#include <string>
#include <string_view>

namespace tray {

class MediumArrival {
  public:
    MediumArrival(std::string programFolder, StartProgram start)
        : m_programFolder(std::move(programFolder)), m_start(std::move(start)) {}

    // mediumRoot: the new medium's root in program form. Returns the program path that was asked
    // to start (empty when nothing was), for the caller's log.
    std::string OnMediumAdded(std::string_view mediumRoot) const;

  private:
    std::string m_programFolder;
    StartProgram m_start;
};

} // namespace tray
