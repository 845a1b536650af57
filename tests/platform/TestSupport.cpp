#include "TestSupport.h"

#include "platform/Volumes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace platform_test {

namespace {
platform::VolumeSources g_defaultSources;
} // namespace

void RestoreTestVolumes() {
    platform::SetVolumeSources(g_defaultSources);
}

namespace {

// Every test runs with private XDG folders, no declared volumes and a mount table that holds only
// "/", so nothing depends on the machine's mounts or the user's configuration.
class PlatformEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        m_root = std::make_unique<TempFolder>("mirevo-platform");
        std::filesystem::create_directories(*m_root / "config");
        std::filesystem::create_directories(*m_root / "runtime");
        std::filesystem::permissions(*m_root / "runtime", std::filesystem::perms::owner_all);
        setenv("XDG_CONFIG_HOME", (*m_root / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (*m_root / "runtime").c_str(), 1);
        unsetenv("MIREVO_VOLUMES");
        WriteFile(*m_root / "mountinfo", "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n");
        platform::VolumeSources sources;
        sources.mountInfoPath = *m_root / "mountinfo";
        sources.sysfsRoot = *m_root / "sys";
        sources.declaredPath = *m_root / "no-declarations";
        sources.devRoot = *m_root / "dev";
        g_defaultSources = sources;
        platform::SetVolumeSources(sources);
    }
    void TearDown() override { m_root.reset(); }

  private:
    std::unique_ptr<TempFolder> m_root;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

} // namespace

} // namespace platform_test
