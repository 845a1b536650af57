// The quit channel's own rules: only the quit request ends a copy, a silent or odd peer does not,
// and the socket folder is private or not used at all.
#include "platform/QuitChannel.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;

class QuitChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_oldRuntime = old != nullptr ? old : "";
        ::setenv("XDG_RUNTIME_DIR", m_runtime.Str().c_str(), 1);
    }
    void TearDown() override {
        if (m_oldRuntime.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    }

    // A raw peer: connects to the listening copy and sends `bytes`; the socket stays open until
    // the returned descriptor is closed.
    int Send(const platform::QuitChannel& channel, const void* bytes, size_t size) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = channel.Folder() + "/" + std::to_string(::getpid());
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        if (size > 0) {
            EXPECT_EQ(::send(fd, bytes, size, MSG_NOSIGNAL), static_cast<ssize_t>(size));
        }
        return fd;
    }

    testsupport::TempFolder m_runtime;
    std::string m_oldRuntime;
};

TEST_F(QuitChannelTest, OnlyTheQuitRequestCounts) {
    platform::QuitChannel channel("MirevoQRNB");
    ASSERT_TRUE(channel.Listen());
    EXPECT_FALSE(channel.QuitRequested()); // nothing arrived

    const int32_t other[2] = {2, 0};
    ::close(Send(channel, other, sizeof(other)));
    EXPECT_FALSE(channel.QuitRequested());

    const int32_t half[1] = {1}; // a cut message is no message
    ::close(Send(channel, half, sizeof(half)));
    EXPECT_FALSE(channel.QuitRequested());

    const int silent = Send(channel, nullptr, 0); // connects and says nothing: cannot hang the loop
    EXPECT_FALSE(channel.QuitRequested());
    ::close(silent);

    const int32_t quit[2] = {1, 0};
    ::close(Send(channel, quit, sizeof(quit)));
    EXPECT_TRUE(channel.QuitRequested());
    EXPECT_FALSE(channel.QuitRequested()); // taken once
}

// Folders we did not make are never changed: a shared runtime folder (1777) keeps its mode and
// the sockets go to a private folder of our own inside it; a socket folder that is not private,
// or a link in its place, is not used at all.
TEST_F(QuitChannelTest, FoldersWeDidNotMakeAreNeitherChangedNorFollowed) {
    const fs::path ours = m_runtime.Path() / "MirevoQRNB";
    const fs::path sockets = ours / "MirevoQRNB.msg";
    testsupport::TempFolder elsewhere;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool listens;
        fs::path untouched; // a folder whose mode must stay as arranged
        fs::perms mode;
    };
    const fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
    const std::vector<Case> cases = {
        {.name = "shared runtime folder",
         .arrange = [&] { fs::permissions(m_runtime.Path(), shared); },
         .listens = true,
         .untouched = m_runtime.Path(),
         .mode = shared},
        {.name = "socket folder open to others",
         .arrange =
             [&] {
                 fs::create_directories(sockets);
                 fs::permissions(ours, fs::perms::owner_all);
                 fs::permissions(sockets, fs::perms::all);
             },
         .listens = false,
         .untouched = sockets,
         .mode = fs::perms::all},
        {.name = "our folder open to the group",
         .arrange =
             [&] {
                 fs::create_directories(ours);
                 fs::permissions(ours, fs::perms::owner_all | fs::perms::group_all);
             },
         .listens = false,
         .untouched = ours,
         .mode = fs::perms::owner_all | fs::perms::group_all},
        {.name = "a link in place of our folder",
         .arrange = [&] { fs::create_directory_symlink(elsewhere.Path(), ours); },
         .listens = false,
         .untouched = {},
         .mode = fs::perms::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ours);
        fs::permissions(m_runtime.Path(), fs::perms::owner_all);
        c.arrange();
        platform::QuitChannel channel("MirevoQRNB");
        EXPECT_EQ(channel.Listen(), c.listens);
        if (!c.listens) {
            EXPECT_EQ(channel.Broadcast(1, 0), 0);
        }
        if (!c.untouched.empty()) {
            EXPECT_EQ(fs::status(c.untouched).permissions(), c.mode);
        }
        if (c.listens) {
            struct stat st {};
            ASSERT_EQ(::lstat(sockets.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
        EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    }
    fs::permissions(m_runtime.Path(), fs::perms::owner_all);
}

TEST_F(QuitChannelTest, ClosingRemovesTheSocket) {
    std::string socket;
    {
        platform::QuitChannel channel("MirevoQRNB");
        ASSERT_TRUE(channel.Listen());
        socket = channel.Folder() + "/" + std::to_string(::getpid());
        EXPECT_TRUE(fs::exists(socket));
    }
    EXPECT_FALSE(fs::exists(socket));
}

} // namespace
