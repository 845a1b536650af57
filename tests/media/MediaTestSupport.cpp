/*
 * Gives each media test a make-believe machine inside a temporary folder and records what the
 * media code sends out through its seams. SetUp writes the sysfs tree, mount table and declaration
 * file, points the platform layer at them, then empties the shared log and plugs in the recorders.
 * Worker threads append to that one process-wide log under its mutex, and tests read it back or
 * preset the answers it hands out. TearDown waits for the workers before it takes the machine
 * away, so the order of its steps matters.
 */
#include "MediaTestSupport.h"

#include "app/AppState.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PathRules.h"
#include "media/ChosenDrives.h"
#include "media/DriveList.h"
#include "media/FormatWorker.h"
#include "media/InstallWorker.h"
#include "media/MediaClear.h"
#include "media/MediaSeams.h"
#include "media/MediumRecordsRead.h"
#include "platform/Format.h"
#include "platform/Volumes.h"
#include "service/UpdateFacts.h"

#include <atomic>

namespace mediatest {

namespace {

// Atomic because a test sets the hooks on its own thread while a copy's worker thread may be
// loading them. Null means nobody is listening.
std::atomic<EventHook> g_hook{nullptr};
std::atomic<BytesHook> g_bytesHook{nullptr};

// Builds one disk with one partition. The directory nests the partition in its disk, and dev/block
// links the device numbers to both: "65:145" leads to .../block/sdz/sdz1. Only the disk directory
// gets a "removable" file, so a lookup that starts at a partition has to go up one level to find
// the flag.
void AddDisk(const fs::path& sys, const std::string& numbers, const std::string& disk,
             const std::string& partNumbers, const std::string& part, const std::string& bus,
             bool removable) {
    const fs::path diskDir = sys / "devices" / bus / "block" / disk;
    fs::create_directories(diskDir / part);
    WriteFile(diskDir / "removable", removable ? "1\n" : "0\n");
    WriteFile(diskDir / part / "partition", "1\n");
    fs::create_directories(sys / "dev/block");
    fs::create_directory_symlink(diskDir, sys / "dev/block" / numbers);
    fs::create_directory_symlink(diskDir / part, sys / "dev/block" / partNumbers);
}

// The answer is whatever the test preset in messageAnswer, so no test waits for a person. The
// third argument is not recorded.
int RecordMessage(const std::string& caption, const std::string& text, int) {
    std::lock_guard lock(Seams().mutex);
    Seams().messages.push_back(caption + "|" + text);
    return Seams().messageAnswer;
}
void RecordNotice(const std::string& caption, const std::string& text) {
    std::lock_guard lock(Seams().mutex);
    Seams().notices.push_back(caption + "|" + text);
}
void RecordOutcome(const media::MediaOutcome& outcome) {
    std::lock_guard lock(Seams().mutex);
    Seams().outcomes.push_back(outcome);
}
int DownloadState() {
    return Seams().downloadState;
}
// Hands out the preset choices first in, first out. Once they are used up it returns false and
// leaves drive untouched.
bool NextDialogChoice(std::string& drive) {
    std::lock_guard lock(Seams().mutex);
    if (Seams().dialogChoices.empty())
        return false;
    drive = Seams().dialogChoices.front();
    Seams().dialogChoices.erase(Seams().dialogChoices.begin());
    return true;
}
bool RecordMatch(const std::string& model, const std::string& submodel) {
    std::lock_guard lock(Seams().mutex);
    Seams().matcherCalls.push_back(model + "|" + submodel);
    return Seams().matcherResult;
}
void RecordCopyEvent(int event, uint32_t value, uint32_t value2, const char* text) {
    // A null text is stored as an empty string, because building a std::string from a null pointer
    // is undefined.
    const CopyEventRecord record{event, value, value2, text ? text : ""};
    {
        // The lock ends before the hook runs. The mutex is not recursive, so a hook that calls
        // EventCodes() or Outcomes() would otherwise lock up on its own thread.
        std::lock_guard lock(Seams().mutex);
        Seams().events.push_back(record);
    }
    // Loaded once into a local, so the pointer tested is the pointer called even if the test
    // clears the hook in between.
    if (EventHook hook = g_hook.load())
        hook(record);
}

// These objects outlive a single test, so values left by one would show up in the next. Each is
// cleared under its own mutex, and the inner scopes release one lock before the next is taken, so
// no lock order arises.
void ResetAppState() {
    {
        media::ChosenDrives& d = media::Drives();
        std::lock_guard lock(d.mutex);
        d.selectedDrive.clear();
        d.installDrive.clear();
        d.allDrives.store(0);
    }
    {
        service::UpdateFacts& f = service::Facts();
        std::lock_guard lock(f.mutex);
        f.firmwareVersion.clear();
    }
    media::MediumRecordsRead& s = media::RecordsRead();
    std::lock_guard lock(s.mutex);
    s.modelCode.clear();
    s.submodelCode.clear();
    s.firmwareVersion.clear();
    s.sdVersion.clear();
    s.mapVersion.clear();
    s.mapJson.clear();
    s.firmwareRaw.clear();
}

} // namespace

// Takes the log's mutex itself, so the caller must not already hold it.
std::vector<int> SeamLog::EventCodes() {
    std::lock_guard lock(mutex);
    std::vector<int> codes;
    for (const CopyEventRecord& e : events)
        codes.push_back(e.event);
    return codes;
}

SeamLog& Seams() {
    static SeamLog log;
    return log;
}

void SetEventHook(EventHook hook) {
    g_hook.store(hook);
}

void SetBytesHook(BytesHook hook) {
    g_bytesHook.store(hook);
}

media::CopyPorts RecordingPorts() {
    media::CopyPorts ports;
    ports.event = [](int event, uint64_t value, const std::string& text) {
        if (event != media::CP_EVT_BYTES) {
            // The 64-bit value is split into low and high halves: 0x100000002 is recorded as value
            // 2 and value2 1.
            RecordCopyEvent(event, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                            text.c_str());
        } else if (BytesHook hook = g_bytesHook.load()) {
            hook(value);
        }
    };
    ports.notice = [](const std::string& text) { RecordNotice("미레보", text); };
    ports.outcome = RecordingSink();
    return ports;
}

media::OutcomeSink RecordingSink() {
    return RecordOutcome;
}

media::InstallParam RecordedCopy(std::vector<media::InstallEntry> list, const std::string& source,
                                 const std::string& root, bool verify) {
    media::InstallParam param;
    param.list = std::move(list);
    param.sourceRoot = source;
    // The medium is described at this moment, so the card must be declared or mounted before this
    // call; a later change is not picked up in the parameter.
    param.medium = media::DescribeMedium(root);
    param.targetRoot = param.medium.Empty() ? base::DriveRootForm(root) : param.medium.root;
    param.verify = verify;
    param.ports = RecordingPorts();
    return param;
}

void MediaFixture::SetUp() {
    m_folder.emplace("mirevo-media");
    m_tmp = m_folder->Path();
    const fs::path sys = m_tmp / "sys";
    AddDisk(sys, "8:0", "sda", "8:2", "sda2", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0",
            false);
    AddDisk(sys, "65:144", "sdz", "65:145", "sdz1",
            "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", true);
    AddDisk(sys, "179:0", "mmcblk0", "179:1", "mmcblk0p1", "platform/sdhci/mmc_host/mmc0/mmc0:0001", false);
    fs::create_directories(m_tmp / "dev/disk/by-label");
    m_mountInfo = (m_tmp / "mountinfo").string();
    m_declared = (m_tmp / "volumes").string();
    // Even with no extra lines this writes the "/" entry. The empty declaration file on the next
    // line must exist too, since DeclareCard reads it before appending.
    SetMounts("");
    Declare("");
    platform::VolumeSources sources;
    sources.mountInfoPath = m_mountInfo;
    sources.sysfsRoot = sys.string();
    sources.declaredPath = m_declared;
    sources.devRoot = (m_tmp / "dev").string();
    platform::SetVolumeSources(sources);

    fs::create_directories(m_tmp / "program");
    UI_SetAppFolder((m_tmp / "program").string());
    ResetAppState();
    {
        // Emptied field by field, since a struct holding a mutex cannot be assigned a fresh value.
        SeamLog& log = Seams();
        std::lock_guard lock(log.mutex);
        log.messages.clear();
        log.notices.clear();
        log.outcomes.clear();
        log.events.clear();
        log.messageAnswer = 1;
        log.dialogChoices.clear();
        log.matcherResult = false;
        log.matcherCalls.clear();
        log.downloadState = 0;
    }
    media::SetMediaMessageBox(RecordMessage);
    media::SetMediaNotice(RecordNotice);
    media::SetDownloadStateQuery(DownloadState);
    media::SetSelectDeviceDialog(NextDialogChoice);
    media::SetVehicleMatcher(RecordMatch);
    // Hooks are cleared here, so a test or derived fixture must set its own after this SetUp has
    // run.
    SetBytesHook(nullptr);
    media::SetDebugOutput(false);
    SetEventHook(nullptr);
    UI_SetQuit(0);
}

void MediaFixture::TearDown() {
    // Every worker a test started has ended before its checks; collect the threads.
    media::InstallWorkerSlot().WaitFor(10000);
    media::FormatWorkerSlot().WaitFor(10000);
    media::MediaClearWorkerSlot().WaitFor(10000);
    UI_SetQuit(0);
    SetEventHook(nullptr);
    media::SetFormatCommandRunner(nullptr);
    platform::SetFormatToolRunner(nullptr);
    platform::InjectWriteFault(platform::kOk, 0);
    platform::InjectFlushFault(platform::kOk, 0);
    platform::InjectFolderFlushFault(platform::kOk);
    // Volume lookups now point at paths that are not meant to exist, rather than at the folder
    // about to go or at the real machine.
    platform::VolumeSources none;
    none.mountInfoPath = "/nonexistent-mirevo-test";
    none.sysfsRoot = "/nonexistent-mirevo-test";
    none.declaredPath = "/nonexistent-mirevo-test";
    none.devRoot = "/nonexistent-mirevo-test";
    platform::SetVolumeSources(none);
    // Last, because the workers and the volume sources above used paths inside this folder.
    m_folder.reset();
}

void MediaFixture::Declare(const std::string& lines) {
    WriteFile(m_declared, lines);
}

// Reads the current declarations and appends one line, so cards declared earlier stay.
// DeclareCard('E', "card") adds "E: <tmp>/card removable NAVI"; a capacity such as "16M" follows
// the label when given.
std::string MediaFixture::DeclareCard(char letter, const std::string& name, const std::string& label,
                                      const std::string& capacity) {
    const fs::path folder = m_tmp / name;
    fs::create_directories(folder);
    std::string text = ReadFile(m_declared);
    text += std::string(1, letter) + ": " + folder.string() + " removable " + label +
            (capacity.empty() ? "" : " " + capacity) + "\n";
    Declare(text);
    return folder.string();
}

void MediaFixture::SetMounts(const std::string& lines, const std::string& rootSource) {
    // The whole table is rewritten on each call, so lines from an earlier call are lost. Mount id
    // 22 is the parent that MountLine's entries name, and 8:2 is the sda2 partition made in SetUp.
    WriteFile(m_mountInfo, "22 1 8:2 / / rw,relatime shared:1 - ext4 " + rootSource + " rw\n" + lines);
}

// Builds one line in mountinfo form. Id 30 with "65:145", "/dev/sdz1" and "/media/x" gives "30 22
// 65:145 / /media/x rw,relatime shared:30 - vfat /dev/sdz1 rw". The numbers should match a
// partition from SetUp for its sysfs link to be found.
std::string MediaFixture::MountLine(int id, const std::string& numbers, const std::string& source,
                                    const std::string& mountPoint, const std::string& type) {
    return std::to_string(id) + " 22 " + numbers + " / " + mountPoint +
           " rw,relatime shared:" + std::to_string(id) + " - " + type + " " + source + " rw\n";
}

} // namespace mediatest
