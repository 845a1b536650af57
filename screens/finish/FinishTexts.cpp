/*
 * Turns the outcome of a run into the lines the finish screen draws. FinishKindOf reduces the
 * outcome to a kind, from which the headline and explanation follow; the failed files and the
 * state of the safe removal give further lines. The functions keep no state. Fixed texts come back
 * as views, and lines put together at run time as strings.
 */
#include "screens/finish/FinishTexts.h"

#include "app/FailureTexts.h"
#include "media/EjectMessage.h"
#include "screens/ShownPath.h"

#include <algorithm>

namespace screens {

FinishKind FinishKindOf(const app::UpdateOutcome& outcome, bool driveSelected) {
    switch (outcome.kind) {
    case app::OutcomeKind::kCopied:
        return FinishKind::CopiedToMedium;
    case app::OutcomeKind::kDownloadedOnly:
        return FinishKind::PcOnly;
    case app::OutcomeKind::kFailed:
        return FinishKind::Failed;
    case app::OutcomeKind::kNone:
        break;
    }
    return driveSelected ? FinishKind::Failed : FinishKind::PcOnly;
}

std::string_view FinishHeadline(FinishKind kind) {
    switch (kind) {
    case FinishKind::CopiedToMedium:
        return "업데이트가 완료되었습니다.";
    case FinishKind::PcOnly:
        return "다운로드가 완료되었습니다.";
    case FinishKind::Failed:
        break;
    }
    return "업데이트에 실패하였습니다.";
}

// The reason counts only for a failure; the other two kinds have fixed lines.
std::vector<std::string_view> FinishExplanation(FinishKind kind, app::FailureReason reason) {
    if (kind == FinishKind::PcOnly) {
        return {"이동식 저장매체가 인식되지 않아 PC에 다운로드만 진행되었습니다.",
                "이동식 저장매체에 복사를 원하시면 PC에 인식 후", "업데이트를 진행하여 주시기 바랍니다."};
    }
    if (kind == FinishKind::CopiedToMedium) {
        return {"이동식 저장매체를 차량의 내비게이션에 삽입하여", "시스템 업데이트를 진행해 주십시오."};
    }
    const app::FailureTexts& texts = app::TextsFor(reason);
    std::vector<std::string_view> lines = {texts.finishLine};
    // Empty advice adds no line, so a failure is explained in one line or two.
    if (const std::string_view advice = texts.finishAdvice; !advice.empty())
        lines.push_back(advice);
    return lines;
}

// With 5 files and shown = 2 this gives the count line and two paths, the second ending in "외 3개".
// With shown = 0 that ending goes onto the count line, which is then the last one.
std::vector<std::string> FailedFileLines(const std::vector<std::string>& files, size_t shown) {
    if (files.empty())
        return {};
    std::vector<std::string> lines = {"실패한 파일: " + std::to_string(files.size()) + "개"};
    for (size_t i = 0; i < files.size() && i < shown; ++i)
        lines.push_back(ShownPath(files[i]));
    if (files.size() > shown)
        lines.back() += "  외 " + std::to_string(files.size() - shown) + "개";
    return lines;
}

std::vector<std::string> SafeRemovalLines(SafeRemoval::State state, const platform::EjectOutcome& outcome) {
    switch (state) {
    case SafeRemoval::State::kIdle:
        return {"차량으로 옮기기 전에 [안전하게 제거] 버튼을 눌러 주십시오."};
    case SafeRemoval::State::kRunning:
        return {"이동식 저장매체를 안전하게 제거하는 중입니다. 잠시 기다려 주십시오."};
    case SafeRemoval::State::kEnded:
        break;
    }
    std::vector<std::string> lines;
    const std::string message = media::EjectMessage(outcome);
    // Splits the message at its line breaks. "A\nB" has size 3: start 0 gives "A", start 2 gives
    // "B", and start 4 ends the loop. The min turns "not found" into the end of the text, and an
    // empty message still gives one empty line.
    for (size_t start = 0; start <= message.size();) {
        const size_t end = std::min(message.find('\n', start), message.size());
        lines.push_back(message.substr(start, end - start));
        start = end + 1;
    }
    if (outcome.status == platform::EjectStatus::kDone)
        lines.push_back("이제 이동식 저장매체를 뽑아 차량으로 옮겨 주십시오.");
    return lines;
}

} // namespace screens
