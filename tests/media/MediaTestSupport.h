#pragma once
// The media tests' world: a fixture machine (mount table, sysfs, /dev, declared volumes) in a
// temporary folder, and recorders plugged into every media seam.
#include <gtest/gtest.h>

#include "media/InstallPlan.h"
#include "media/MediaOutcomes.h"
#include "media/MediaSeams.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mediatest {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::WriteFile;

struct CopyEventRecord {
    int event = 0;
    uint32_t value = 0;
    uint32_t value2 = 0;
    std::string text;
};

// What the seams saw. Worker threads write, the test reads after the worker ended.
struct SeamLog {
    std::mutex mutex;
    std::vector<std::string> messages; // "caption|text"
    std::vector<std::string> notices;
    std::vector<media::MediaOutcome> outcomes; // handed by the workers, in order
    std::vector<CopyEventRecord> events;
    int messageAnswer = 1;                  // what the message box answers
    std::vector<std::string> dialogChoices; // what the drive selection dialog returns, in order
    bool matcherResult = false;
    std::vector<std::string> matcherCalls; // "model|submodel"
    int downloadState = 0;

    std::vector<int> EventCodes();
    // The outcomes of one kind, in order.
    template <typename T> std::vector<T> Outcomes() {
        std::lock_guard lock(mutex);
        std::vector<T> out;
        for (const media::MediaOutcome& o : outcomes) {
            if (const T* typed = std::get_if<T>(&o))
                out.push_back(*typed);
        }
        return out;
    }
};
SeamLog& Seams();

// Hook called by the recording ports after they recorded an event (worker thread).
using EventHook = void (*)(const CopyEventRecord& event);
void SetEventHook(EventHook hook);
// The byte counts of a copy (CP_EVT_BYTES) are not recorded with the other events: they go here.
using BytesHook = void (*)(uint64_t transferred);
void SetBytesHook(BytesHook hook);
// Ports that record a copy run's events, its notices ("미레보|text") and its outcome in Seams().
media::CopyPorts RecordingPorts();
// A sink that records a worker's outcome in Seams().
media::OutcomeSink RecordingSink();
// A copy onto the volume now at root ("E:\\" or a bare "E:"), recorded in Seams(); where no volume
// answers, every file fails.
media::InstallParam RecordedCopy(std::vector<media::InstallEntry> list, const std::string& source,
                                 const std::string& root, bool verify);

// A machine with "/" on the fixed disk sda (partition sda2), a USB stick sdz (removable flag set) and an SD
// card mmcblk0 known to sysfs, nothing mounted but "/", and an empty declaration file.
class MediaFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the declarations ("E: <folder> removable NAVI 16M" lines).
    void Declare(const std::string& lines);
    // A declared removable volume at folder `name` below the fixture; returns its host path.
    std::string DeclareCard(char letter, const std::string& name, const std::string& label = "NAVI",
                            const std::string& capacity = "");
    // Mount table lines after the "/" line, for instance MountLine("8:241", "/dev/sdz1", mountPoint).
    void SetMounts(const std::string& lines, const std::string& rootSource = "/dev/sda2");
    static std::string MountLine(int id, const std::string& numbers, const std::string& source,
                                 const std::string& mountPoint, const std::string& type = "vfat");
    fs::path Tmp() const { return m_tmp; }

    std::optional<testsupport::TempFolder> m_folder; // the machine, for one test
    fs::path m_tmp;
    std::string m_mountInfo, m_declared;
};

} // namespace mediatest
