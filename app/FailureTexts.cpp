/*
 * Keeps the wording of the failures in one switch and turns it into finished lines. TextsFor()
 * hands out a constant record per reason; ReportTextFor() copies its report line and fills in the
 * run's numbers, while CliLineFor() joins the last two fields without filling anything in. Only
 * the report field may therefore hold a name in braces. The records are function statics made of
 * views of string literals, so the references and views handed out stay valid while the program
 * runs.
 */
#include "app/FailureTexts.h"

namespace app {

namespace {

// Shared by the reasons whose remedy is to check the medium and retry.
constexpr std::string_view kCheckAndRetry = "이동식 저장매체를 확인한 후 재시도 버튼을 눌러 주십시오.";

// Replaces each occurrence of name by the decimal value. The search restarts at the front after a
// replacement and still ends, because the digits put in never contain a name in braces. A text
// without the name stays as it is.
void Fill(std::string& text, std::string_view name, int value) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name))
        text.replace(at, name.size(), std::to_string(value));
}

} // namespace

const FailureTexts& TextsFor(FailureReason reason) {
    switch (reason) {
    case FailureReason::kLatestUnavailable: {
        static const FailureTexts t{
            "Update failed: the latest versions could not be read.",
            "서버에서 최신 버전 정보를 받지 못했습니다.", "잠시 후에 재시도 버튼을 눌러 주십시오.", "latest",
            "서버에서 최신 버전 정보를 받지 못했습니다. 잠시 후에 다시 실행해 주세요."};
        return t;
    }
    case FailureReason::kDownloadIncomplete: {
        // With 3 entries in failedFiles and listed at 120, the report reads "3 of 120 files
        // missing or bad after the download".
        static const FailureTexts t{
            "Update failed: {failed} of {listed} files missing or bad after the download.",
            "받지 못한 파일이 있어 이동식 저장매체에 복사하지 않았습니다.",
            "재시도 버튼을 누르면 받지 못한 파일만 다시 받습니다.", "not-downloaded",
            "받지 못한 파일이 있어 이동식 저장매체에 복사하지 않았습니다. 먼저 mirevo-cli "
            "download를 실행해 주세요."};
        return t;
    }
    case FailureReason::kMediumTooSmall: {
        static const FailureTexts t{
            "Update failed: not enough space on the medium.",
            "업데이트 할 이동식 저장매체의 용량이 부족합니다.",
            "용량이 충분한 이동식 저장매체를 연결한 후 재시도 버튼을 눌러 주십시오.", "not-enough-space",
            "업데이트 할 이동식 저장매체의 남은 용량이 부족합니다. 더 큰 매체를 사용해 주세요."};
        return t;
    }
    case FailureReason::kMediumUnreadable: {
        static const FailureTexts t{
            "Update failed: the medium could not be read.",
            "업데이트 할 이동식 저장매체를 읽는데 실패했습니다.", kCheckAndRetry, "unreadable",
            "업데이트 할 이동식 저장매체를 읽는데 실패했습니다. 매체를 확인해 주세요."};
        return t;
    }
    case FailureReason::kFormatFailed: {
        static const FailureTexts t{"Update failed: formatting the medium failed.",
                                    "FAT32 포맷을 하는 데 실패하였습니다.", kCheckAndRetry, "format-failed",
                                    "FAT32 포맷을 하는 데 실패하였습니다. 이동식 저장매체를 확인해 주세요."};
        return t;
    }
    case FailureReason::kCopyIncomplete: {
        // Counts the files that arrived, not the missing ones: good at 118 and listed at 120 give
        // "118 of 120 files copied to the medium".
        static const FailureTexts t{
            "Update failed: {good} of {listed} files copied to the medium.",
            "이동식 저장매체에 복사하지 못한 파일이 있습니다.", kCheckAndRetry, "copy-incomplete",
            "이동식 저장매체에 복사하지 못한 파일이 있습니다. 매체를 확인한 후 다시 설치해 "
            "주세요."};
        return t;
    }
    case FailureReason::kMediumChanged: {
        static const FailureTexts t{
            "Update failed: the medium was changed during the update.",
            "업데이트를 시작한 이동식 저장매체가 아닙니다.", kCheckAndRetry, "medium-changed",
            "업데이트를 시작한 이동식 저장매체가 아닙니다. 이동식 저장매체를 확인한 후 다시 "
            "시도해 주십시오."};
        return t;
    }
    case FailureReason::kDownloadFolderOnMedium: {
        static const FailureTexts t{
            "Update failed: the download folder is on the medium.",
            "다운로드 폴더가 업데이트할 이동식 저장매체에 있습니다.",
            "다운로드 폴더를 다른 드라이브로 변경한 후 다시 시도해 주십시오.",
            "download folder on the medium",
            "다운로드 폴더가 이 매체에 있어 포맷하거나 정리할 수 없습니다. 다운로드 폴더를 "
            "다른 드라이브로 바꿔 주세요."};
        return t;
    }
    case FailureReason::kMediumBusy: {
        static const FailureTexts t{
            "Update failed: another update is using the medium.",
            "다른 업데이트가 이 이동식 저장매체를 사용하고 있습니다.",
            "그 업데이트가 끝난 뒤 재시도 버튼을 눌러 주십시오.", "medium-busy",
            "다른 업데이트가 이 이동식 저장매체를 사용하고 있습니다. 그 업데이트가 끝난 뒤 "
            "다시 시도해 주십시오."};
        return t;
    }
    case FailureReason::kMediumWriteProtected: {
        static const FailureTexts t{
            "Update failed: the medium is write-protected.", "이동식 저장매체가 쓰기 금지되어 있습니다.",
            "쓰기 방지 스위치를 풀고 다시 연결한 후 재시도 버튼을 눌러 주십시오.", "write-protected",
            "이동식 저장매체가 쓰기 금지되어 있습니다. 쓰기 방지 스위치를 풀고 다시 연결한 후 "
            "설치해 주세요."};
        return t;
    }
    case FailureReason::kClearFailed: {
        static const FailureTexts t{
            "Update failed: the old update could not be removed from the medium.",
            "이동식 저장매체의 이전 업데이트를 지우지 못했습니다.",
            "포맷을 선택한 후 재시도 버튼을 눌러 주십시오.", "clear-failed",
            "이동식 저장매체의 이전 업데이트를 지우지 못했습니다. --format으로 다시 설치해 "
            "주세요."};
        return t;
    }
    case FailureReason::kListUnusable: {
        static const FailureTexts t{"Update failed: the update's file lists could not be received.",
                                    "서버에서 파일 목록을 받지 못했습니다.",
                                    "잠시 후에 재시도 버튼을 눌러 주십시오.", "file-lists",
                                    "서버에서 파일 목록을 받지 못했습니다. 잠시 후에 다시 실행해 주세요."};
        return t;
    }
    // Leaves the switch for the general texts below. A default label would do the same, but would
    // hide a reason left out here from the compiler.
    case FailureReason::kNone:
        break;
    }
    // finishAdvice is empty in this record alone, so the finish line itself says what to do.
    static const FailureTexts unknown{"Update failed.",
                                      "이동식 저장매체를 정리 후 다시 진행해 주십시오.",
                                      {},
                                      "failed",
                                      "업데이트에 실패했습니다."};
    return unknown;
}

std::string ReportTextFor(const UpdateOutcome& outcome) {
    // A copy, since the shared record must keep its placeholders for the next report.
    std::string text(TextsFor(outcome.reason).report);
    Fill(text, "{good}", outcome.good);
    // The failed count is the length of the list, so the two cannot disagree.
    Fill(text, "{failed}", static_cast<int>(outcome.failedFiles.size()));
    Fill(text, "{listed}", outcome.listed);
    return text;
}

std::string CliLineFor(FailureReason reason) {
    // kNone works here too: its line ends in "(failed)".
    const FailureTexts& t = TextsFor(reason);
    return std::string(t.cliLine) + " (" + std::string(t.cliCode) + ")";
}

} // namespace app
