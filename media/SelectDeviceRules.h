#pragma once
// The rules of the drive selection dialog (CSelectDevice), apart from its window: which drives it
// lists and which chosen drive it accepts. User-interface thread only.
#include <string>
#include <vector>

namespace media {

struct SelectDeviceEntry {
    char letter = 0;
    std::string text; // "%c: 드라이브에 설치"
};

// The dialog's list: removable drives C: to Z:, fixed ones too when `allDrives` is ticked. With
// no entry and `withMessages`, shows the "장치인식 실패" message. False when the list is empty.
bool FillSelectDeviceList(std::vector<SelectDeviceEntry>& entries, bool allDrives, bool withMessages);

// The dialog's OK checks for a chosen letter; shows the "드라이브 선택" messages and the Yes/No
// question. True when the drive is accepted (the dialog then ends with "E:").
bool AcceptChosenDrive(char letter, bool allDrives);

} // namespace media
