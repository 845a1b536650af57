/*
 * Offers the drives for an install and then vets the one picked, with allDrives widening both
 * steps. Listing goes by drive type alone; whether the drive's path exists is tested only on
 * acceptance, and only with allDrives off.
 */
#include "media/SelectDeviceRules.h"

#include "media/DriveChecks.h"
#include "media/MediaSeams.h"
#include "platform/Volumes.h"

namespace media {

namespace {
const char* const kChooseCaption = "드라이브 선택";
}

bool FillSelectDeviceList(std::vector<SelectDeviceEntry>& entries, bool allDrives, bool withMessages) {
    entries.clear();
    // Starts at C, so A: and B: are not offered even when they are removable.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const platform::DriveType type = platform::GetDriveType(std::string(1, letter) + ":\\");
        const bool listed =
            type == platform::DriveType::Removable || (allDrives && type == platform::DriveType::Fixed);
        if (!listed)
            continue;
        entries.push_back({letter, std::string(1, letter) + ": 드라이브에 설치"});
    }
    if (!entries.empty())
        return true;
    if (withMessages) {
        ShowMediaMessage("장치인식 실패",
                         "이동식 드라이브가 존재하지 않습니다.\n\nPC와 연결 후에 재시도 하시길 바랍니다.", 0);
    }
    return false;
}

bool AcceptChosenDrive(char letter, bool allDrives) {
    const std::string drive = std::string(1, letter) + ":";
    // Here a removable drive passes without a question or an existence test; for another drive the
    // answer decides, and zero refuses it.
    if (allDrives) {
        if (IsRemovableDrive(drive))
            return true;
        const int answer =
            ShowMediaMessage(kChooseCaption,
                             "선택된 드라이브는 이동식 드라이브가 아닙니다.\n기존 데이터가 삭제될 수 "
                             "있으니, 사용에 주의하시기 바랍니다.\n\n계속하시겠습니까?",
                             1);
        return answer != 0;
    }
    // Tested before the drive type, so that a missing path gets the message about the memory card
    // and not the one about a non-removable drive.
    if (!PathExists(drive)) {
        ShowMediaMessage(
            kChooseCaption,
            "선택된 드라이브에 메모리카드가 없거나, 사용할 수 없습니다.\n\n메모리카드가 꽂혀 있는 "
            "드라이브를 선택하십시오.",
            0);
        return false;
    }
    if (!IsRemovableDrive(drive)) {
        ShowMediaMessage(kChooseCaption,
                         "선택된 드라이브는 이동식 드라이브가 아닙니다.\n\n메모리카드가 꽂혀 있는 드라이브를 "
                         "선택하십시오.",
                         0);
        return false;
    }
    return true;
}

} // namespace media
