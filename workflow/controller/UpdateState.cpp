/*
 * Gives the update controller the fixed log line for a state, or null when the state has none. It
 * takes a plain int, so a number outside the enum is allowed and also yields null; a caller must
 * check before printing. The lines are string literals: they live as long as the program and are
 * not freed.
 */
#include "workflow/controller/UpdateState.h"

namespace workflow {

const char* UpdateStateLogLine(int state) {
    switch (state) {
    case CURRENT_STATE_READY:
        return "CURRENT_STATE_READY(업데이트 준비) 로 변경";
    case CURRENT_STATE_DOWNLOAD_START:
        return "CURRENT_STATE_DOWNLOAD_START(다운로드 시작) 으로 변경";
    case CURRENT_STATE_DOWNLOAD_PAUSE:
        return "CURRENT_STATE_DOWNLOAD_PAUSE(다운로드 일시정지) 로 변경";
    case CURRENT_STATE_DOWNLOAD_RESUME:
        return "CURRENT_STATE_DOWNLOAD_RESUME(다운로드 이어받기) 로 변경";
    case CURRENT_STATE_DOWNLOAD_END:
        return "CURRENT_STATE_DOWNLOAD_END(다운로드 완료) 로 변경";
    case CURRENT_STATE_FORMAT_START:
        return "CURRENT_STATE_FORMAT_START(포맷 시작) 으로 변경";
    case CURRENT_STATE_FORMAT_END:
        return "CURRENT_STATE_FORMAT_END(포맷 종료) 로 변경";
    case CURRENT_STATE_COPY_START:
        return "CURRENT_STATE_COPY_START(복사 시작) 으로 변경";
    case CURRENT_STATE_COPY_END:
        return "CURRENT_STATE_COPY_END(복사 완료) 로 변경";
    case CURRENT_STATE_COPY_FINISH:
        return "CURRENT_STATE_COPY_FINISH(복사 완료2) 로 변경";
    default:
        return nullptr;
    }
}

} // namespace workflow
