#include "screens/finish/FinishTexts.h"

namespace screens {

std::string_view FinishHeadline(FinishKind kind, bool copyFinished) {
    if (kind == FinishKind::PcOnly) {
        return "다운로드가 완료되었습니다.";
    }
    return copyFinished ? "업데이트가 완료되었습니다." : "업데이트에 실패하였습니다.";
}

std::vector<std::string_view> FinishExplanation(FinishKind kind, bool copyFinished) {
    if (kind == FinishKind::PcOnly) {
        return {"이동식 저장매체가 인식되지 않아 PC에 다운로드만 진행되었습니다.",
                "이동식 저장매체에 복사를 원하시면 PC에 인식 후", "업데이트를 진행하여 주시기 바랍니다."};
    }
    if (copyFinished) {
        return {"이동식 저장매체를 차량의 내비게이션에 삽입하여", "시스템 업데이트를 진행해 주십시오."};
    }
    return {"이동식 저장매체를 정리 후 다시 진행해 주십시오."};
}

} // namespace screens
