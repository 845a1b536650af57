#pragma once
// The controller's messages to the user and their titles.
#include "app/UpdateOutcome.h"
#include "media/DetectedDrive.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace workflow {

inline constexpr const char* kTextAlreadyCurrent =
    "이동식 저장매체의 지도는 이미 최신 데이터로 업데이트 되었습니다.";
inline constexpr const char* kTitleMediumUpdate = "이동식 저장매체 업데이트";
inline constexpr const char* kTextFormatQuestion =
    "이동식 저장매체에 저장된 데이터가 모두 삭제됩니다.\n\n계속 진행하시겠습니까?";
inline constexpr const char* kTitleFormat = "이동식 저장매체 포맷";
inline constexpr const char* kTextLatest1 = "서버에서 최신 버전 정보를 받고 있습니다.";
inline constexpr const char* kTextLatest2 = "잠시만 기다려 주십시오.";
inline constexpr const char* kTextFileInfo1 = "파일정보를 내려받는 중입니다.";
inline constexpr const char* kTextFileInfo2 = "잠시만 기다려 주십시오.";
inline constexpr const char* kTextLocalDiskFull = "다운로드 받을 로컬 디스크의 남은 용량이 부족합니다.";
inline constexpr const char* kTextRetryFailed =
    "다운로드에 실패한 파일이 존재합니다. \n해당 파일에 대하여 다시 다운로드를 진행하시겠습니까?";
inline constexpr const char* kTitleDownloadFailed = "다운로드 실패";
inline constexpr const char* kTextFormatFailed =
    "FAT32 포맷을 하는 데 실패하였습니다. \n이동식 저장매체를 확인해 주세요.";
inline constexpr const char* kTitleFormatShort = "포맷";
inline constexpr const char* kTextMediumFull = "업데이트 할 이동식 저장매체의 남은 용량이 부족합니다.";
inline constexpr const char* kTextMediumFullAfterClear =
    "업데이트 할 이동식 저장매체의 남은 용량이 부족합니다. [2]";
inline constexpr const char* kTextMediumUnreadable = "업데이트 할 이동식 저장매체를 읽는데 실패했습니다.";
inline constexpr const char* kTextCopyComplete = "이동식 저장매체 복사 완료.";
inline constexpr const char* kTitleProgram = "미레보";
inline constexpr const char* kTextRetry = "재시도";
inline constexpr const char* kTextResume = "이어받기";
// The transfers failed again after their automatic retries.
inline constexpr const char* kTextConnectionFailed =
    "서버 연결이 원활치 않아 다운로드가 멈추었습니다.\n\n네트워크를 확인한 후 이어받기를 눌러 주십시오.";
inline constexpr const char* kTitleError = "Error";
inline constexpr const char* kTextLatestUnavailable =
    "서버에서 최신 버전 정보를 받지 못했습니다.\n\n잠시 후에 다시 이용해 주세요.";
inline constexpr const char* kTextDownloadFolderOnMedium =
    "다운로드 폴더가 업데이트할 이동식 저장매체에 있습니다.\n\n"
    "다운로드 폴더를 다른 드라이브로 변경한 후 다시 시도해 주십시오.";
inline constexpr const char* kTextClearFailed =
    "이동식 저장매체의 이전 업데이트를 지우지 못했습니다.\n\n포맷을 선택한 후 다시 시도해 주십시오.";
inline constexpr const char* kTextMediumWriteProtected =
    "이동식 저장매체가 쓰기 금지되어 있습니다.\n\n쓰기 방지 스위치를 풀고 다시 연결한 후 다시 시도해 "
    "주십시오.";
inline constexpr const char* kTextMediumChanged =
    "업데이트를 시작한 이동식 저장매체가 아닙니다.\n\n이동식 저장매체를 확인한 후 다시 시도해 주십시오.";
// A medium refused before its format or clearing (workflow/medium/MediumPhase.h).
inline const char* RefusalText(app::FailureReason reason) {
    if (reason == app::FailureReason::kMediumChanged)
        return kTextMediumChanged;
    if (reason == app::FailureReason::kMediumWriteProtected)
        return kTextMediumWriteProtected;
    if (reason == app::FailureReason::kDownloadFolderOnMedium)
        return kTextDownloadFolderOnMedium;
    return kTextMediumFull; // kMediumTooSmall, the last check
}
// A size as the user reads it: "3.20 GB", below a gigabyte "512.0 MB", below a megabyte "10 KB".
inline std::string SizeText(uint64_t bytes) {
    char text[32];
    if (bytes >= 1ull << 30)
        return media::GigabyteText(bytes);
    if (bytes >= 1ull << 20)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    else
        std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
    return text;
}
// The sizes told with a medium too small: "업데이트 크기: 3.20 GB / 이동식 저장매체 용량: 1.00 GB".
inline std::string RoomText(uint64_t needed, uint64_t capacity) {
    return "업데이트 크기: " + SizeText(needed) + " / 이동식 저장매체 용량: " + SizeText(capacity);
}
// The format question names the medium it is about: "E: [NAVI]  14.83 GB".
inline std::string FormatQuestionFor(const std::string& mediumName) {
    return "포맷할 이동식 저장매체: " + mediumName + "\n\n" + kTextFormatQuestion;
}
// printf formats with the target drive letter.
inline constexpr const char* kFormatFormatting = "* 이동식 저장매체 (%c:\\)를 포맷 작업 중입니다.";
inline constexpr const char* kFormatClearing = "* 이동식 저장매체 (%c:\\) 삭제 작업 중입니다.";

} // namespace workflow
