/*
 * Counts ticks and re-reads the mounts on each full round: with 10, nine calls return nothing and
 * the tenth polls.
 */
#include "tray/DriveWatch.h"

namespace tray {

DriveWatch::DriveWatch(std::string mountInfoPath, int ticksPerRescan)
    : m_watch(std::move(mountInfoPath)), m_ticksPerRescan(ticksPerRescan > 0 ? ticksPerRescan : 1) {}

void DriveWatch::Prime() {
    m_watch.Poll();
    m_ticks = 0;
}

std::vector<std::string> DriveWatch::TakeAdded() {
    if (++m_ticks < m_ticksPerRescan)
        return {};
    m_ticks = 0;
    return m_watch.Poll().added;
}

} // namespace tray
