#include "screens/chooser/ChooserDriveList.h"

void ChooserDriveList::ResetDrives() {
    m_list.ResetItems();
    m_drives.clear();
}

void ChooserDriveList::AddDrive(const std::string& text, const media::DetectedDrive& drive) {
    m_drives.push_back(drive);
    m_list.AddItem(text, static_cast<intptr_t>(m_drives.size() - 1));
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
