#pragma once
// The update controller's states and the log line each one writes when it is entered.
namespace workflow {

enum UpdateState : int {
    CURRENT_STATE_READY = 0,
    CURRENT_STATE_DOWNLOAD_START = 1,
    CURRENT_STATE_DOWNLOAD_PAUSE = 2,
    CURRENT_STATE_DOWNLOAD_RESUME = 3,
    CURRENT_STATE_DOWNLOAD_END = 4,
    CURRENT_STATE_FORMAT_START = 5,
    CURRENT_STATE_FORMAT_END = 6,
    CURRENT_STATE_COPY_START = 7,
    CURRENT_STATE_COPY_END = 8,
    CURRENT_STATE_COPY_FINISH = 9,
    CURRENT_STATE_FILEINFO_START = 11,
    CURRENT_STATE_FILEINFO_END = 12,
    CURRENT_STATE_CLEAR_START = 13,
    CURRENT_STATE_CLEAR_END = 14,
};

// The line logged when the state is entered; null for the states that log nothing (11 to 14 and
// any value outside the table).
const char* UpdateStateLogLine(int state);

} // namespace workflow
