/*
 * Turns the result of ejecting a removable drive into Korean text for the user. The status alone
 * selects the text, except that kBusy also looks at whether holders is filled in.
 */
#include "media/EjectMessage.h"

namespace media {

std::string EjectMessage(const platform::EjectOutcome& outcome) {
    using platform::EjectStatus;
    switch (outcome.status) {
    case EjectStatus::kDone:
        return "이동식 저장매체를 안전하게 제거할 수 있습니다.";
    case EjectStatus::kBusy:
        // With no holders known, the text speaks of open files and windows in general, so the line
        // naming the programs never appears blank.
        return outcome.holders.empty()
                   ? "이동식 저장매체의 파일이 사용 중이어서 제거할 수 없습니다.\n"
                     "열려 있는 파일과 창을 닫은 후 다시 시도해 주세요."
                   : "이동식 저장매체의 파일이 사용 중이어서 제거할 수 없습니다.\n사용 중인 프로그램: " +
                         outcome.holders + "\n이 프로그램을 닫은 후 다시 시도해 주세요.";
    case EjectStatus::kNotRemovable:
        return "선택된 드라이브는 이동식 저장매체가 아니어서 제거할 수 없습니다.";
    case EjectStatus::kNotFound:
        return "선택된 드라이브를 찾을 수 없습니다.\n이동식 저장매체가 연결되어 있는지 확인해 주세요.";
    case EjectStatus::kNotAuthorized:
        return "이동식 저장매체를 제거할 권한이 없습니다.\n파일 관리자에서 꺼내기를 하거나 관리자에게 문의해 "
               "주세요.";
    case EjectStatus::kNoService:
        return "이 시스템에는 디스크 관리 서비스(udisks2)가 없어 제거할 수 없습니다.\n"
               "udisks2를 설치하거나 파일 관리자에서 꺼내기를 해 주세요.";
    case EjectStatus::kOtherVolumeMounted:
        return "같은 장치의 다른 볼륨(" + outcome.holders +
               ")이 연결되어 있어 제거할 수 없습니다.\n그 볼륨을 먼저 꺼낸 후 다시 시도해 주세요.";
    // Leaves the switch for the general text below, which also catches a status value matching no
    // case, so a string is returned on every path.
    case EjectStatus::kFailed:
        break;
    }
    return "이동식 저장매체를 제거하지 못했습니다.\n잠시 후 다시 시도해 주세요.";
}

} // namespace media
