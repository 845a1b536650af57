/*
 * Compares a fresh drive count with the one kept from the tick before, and reads the medium's
 * records only on the step from none to some.
 */
#include "media/MediaWatch.h"

#include "media/DriveScan.h"
#include "media/MediaRecordReader.h"

namespace media {

MediaWatchResult MediaWatch::Tick() {
    ThrowAwayDriveList list;
    MediaWatchResult r;
    r.after = ScanRemovableDrives(list);
    // A first scan that finds 1 gives before 1 and after 1: neither changed nor arrived.
    r.before = m_count < 0 ? r.after : m_count;
    m_count = r.after;
    r.changed = r.before != r.after;
    r.arrived = r.before == 0 && r.after > 0;
    r.gone = r.before > 0 && r.after == 0;
    if (r.arrived) {
        MediaRecordReader reader; // a throw-away main-screen reader: nothing read yet
        r.firmwareRead = reader.ReadMediaVersions();
        r.selectedFromMedium = reader.SelectedFromMedium();
    }
    return r;
}

} // namespace media
