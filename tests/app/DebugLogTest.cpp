/*
 * Checks the two debug logs through real files: the plain __DEBUG__.txt and the time-stamped
 * debug_log.txt, which LogBoth feeds together once OpenTimedLog has run. The reset makes a test's
 * first line count as the first of a run, and the timed log is closed before it is read back.
 */
#include "base/DebugLog.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

TEST(DebugLog, PlainLogIsRecreatedByTheFirstLineOfARun) {
    TestFolders folders;
    WriteFile(folders.program + "/__DEBUG__.txt", "previous run\n");
    UI_ResetDebugLogForTest();
    UI_DebugLog("first %d", 1);
    UI_DebugLog("second\n");
    // The logger adds a line break of its own, so "second\n" leaves an empty line behind it.
    EXPECT_EQ(ReadFile(folders.program + "/__DEBUG__.txt"), "first 1\nsecond\n\n");
    EXPECT_FALSE(std::filesystem::exists(folders.program + "/debug_log.txt"));
}

TEST(DebugLog, LongMessagesAreCutTo1023Characters) {
    TestFolders folders;
    UI_ResetDebugLogForTest();
    WriteFile(folders.program + "/debug_log.txt", "old content\n");
    base::OpenTimedLog();
    const std::string longText(3000, 'x');
    base::LogBoth("%s", longText.c_str());
    base::CloseTimedLog();
    // Of 3000 characters 1023 stay; the line break comes on top of that limit.
    EXPECT_EQ(ReadFile(folders.program + "/__DEBUG__.txt"), std::string(1023, 'x') + "\n");
    std::string timed = ReadFile(folders.program + "/debug_log.txt");
    // Matching the whole text also proves that "old content" is gone.
    EXPECT_TRUE(
        std::regex_match(timed, std::regex("[0-9]{2}-[0-9]{2} [0-9]{2}h [0-9]{2}m [0-9]{2}s : x{1023}\n")))
        << timed.substr(0, 60);
}

TEST(DebugLog, ConcurrentLinesNeverInterleave) {
    TestFolders folders;
    UI_ResetDebugLogForTest();
    WriteFile(folders.program + "/debug_log.txt", "");
    base::OpenTimedLog();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            const std::string body(200, static_cast<char>('a' + t));
            for (int i = 0; i < 200; ++i)
                base::LogBoth("%s", body.c_str());
        });
    }
    for (auto& th : threads)
        th.join();
    base::CloseTimedLog();
    for (const char* name : {"/__DEBUG__.txt", "/debug_log.txt"}) {
        std::istringstream lines(ReadFile(folders.program + name));
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            // Taking the last 200 characters skips the time stamp, which __DEBUG__.txt does not
            // have.
            std::string body = line.substr(line.size() - 200);
            EXPECT_EQ(body, std::string(200, body[0])) << name;
            ++count;
        }
        // 4 threads × 200 lines: none lost, none split.
        EXPECT_EQ(count, 800) << name;
    }
}

} // namespace
