#include "screens/chooser/ChooserDriveList.h"

#include "screens/ShownPath.h"

void ChooserDriveList::ResetDrives() {
    m_list.ResetItems();
    m_drives.clear();
}

// The scan's own text writes the root in the program's form; the row says what the user knows the
// drive by.
void ChooserDriveList::AddDrive(const std::string& /*text*/, const media::DetectedDrive& drive) {
    m_drives.push_back(drive);
    m_list.AddItem(RowText(drive), static_cast<intptr_t>(m_drives.size() - 1));
}

std::string ChooserDriveList::RowText(const media::DetectedDrive& drive) {
    return screens::ShownDriveRow(drive.root, drive.label, drive.totalBytes);
}

void ChooserDriveList::SetCurrentDrive(int index) {
    m_list.SetCurrent(index);
}

int ChooserDriveList::CurrentDrive() const {
    return m_list.Current();
}

const media::DetectedDrive* ChooserDriveList::Current() const {
    const int current = m_list.Current();
    if (current < 0 || current >= m_list.ItemCount()) {
        return nullptr;
    }
    const intptr_t index = m_list.ItemData(current);
    return index >= 0 && index < static_cast<intptr_t>(m_drives.size())
               ? &m_drives[static_cast<size_t>(index)]
               : nullptr;
}
