#pragma once
// A card as a desktop user meets it, staged for one test process: a loop device that the kernel
// reports as a removable disk, holding a real FAT32 file system, mounted under /media/USER/<label>
// by "root", and a stand-in for udisks2 that unmounts, formats and mounts it again for an ordinary
// user exactly where udisksd would (/media/USER/<label or UUID>, a new place after a format).
//
// Everything lives in a private mount namespace of the test process (made in Stage, so the test
// must not have started a thread before), on a tmpfs laid over /media there: the rest of the machine
// never sees a mount. Where the kernel cannot mount FAT, the card's tree is a tmpfs mounted with the
// loop device as its source (the device, the remount and the ordinary user stay real); Note() says so.
//
// The stand-in's tools (udisksctl, gdbus) are scripts in ToolsFolder(): a program run with that
// folder first on its PATH asks them, they hand the request to a thread of the test process (which
// is root), and answer with its exit code and output. The destructor unmounts everything and
// detaches the loop device.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class StagedCard {
  public:
    static constexpr unsigned kUser = 65534; // the ordinary user the program runs as

    StagedCard() = default;
    ~StagedCard();
    StagedCard(const StagedCard&) = delete;
    StagedCard& operator=(const StagedCard&) = delete;

    // Stages a card of `megabytes` labelled `label` below `work` (a folder the ordinary user may
    // enter). Empty on success, else why it cannot be staged here (the test then skips).
    std::string Stage(const std::filesystem::path& work, int megabytes, const std::string& label);

    const std::string& Device() const { return m_device; } // "/dev/loop3"
    std::string MountPoint() const;                        // where the card is mounted now; empty if not
    std::filesystem::path ToolsFolder() const { return m_work / "udisks-tools"; }
    const std::string& Note() const { return m_note; }
    // What the stand-in was asked, one line per request ("udisksctl unmount …").
    std::vector<std::string> Requests() const;
    // argv run as the ordinary user, with the stand-in's tools first on PATH and `env` set.
    std::vector<std::string> AsUser(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& env) const;

  private:
    bool Mount(const std::string& folder);
    int Serve(const std::string& request, std::string& output);
    void ServeLoop();

    std::filesystem::path m_work;
    std::string m_device;
    std::string m_note;
    bool m_fat = false; // the kernel mounts FAT here
    bool m_mediaMounted = false;
    bool m_removableBound = false;
    std::atomic<bool> m_stop{false};
    std::thread m_server;
};

} // namespace testsupport
