// The quit channel's own rules: only the quit request ends a copy, a silent or odd peer does not,
// and the socket folder is private or not used at all.
#include "platform/QuitChannel.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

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

    traytest::TempFolder m_runtime;
    std::string m_oldRuntime;
};

TEST_F(QuitChannelTest, OnlyTheQuitRequestCounts) {
    platform::QuitChannel channel("MirevoQRNB");
    ASSERT_TRUE(channel.Listen());
    EXPECT_FALSE(channel.QuitRequested());  // nothing arrived

    const int32_t other[2] = {2, 0};
    ::close(Send(channel, other, sizeof(other)));
    EXPECT_FALSE(channel.QuitRequested());

    const int32_t half[1] = {1};  // a cut message is no message
    ::close(Send(channel, half, sizeof(half)));
    EXPECT_FALSE(channel.QuitRequested());

    const int silent = Send(channel, nullptr, 0);  // connects and says nothing: cannot hang the loop
    EXPECT_FALSE(channel.QuitRequested());
    ::close(silent);

    const int32_t quit[2] = {1, 0};
    ::close(Send(channel, quit, sizeof(quit)));
    EXPECT_TRUE(channel.QuitRequested());
    EXPECT_FALSE(channel.QuitRequested());  // taken once
}

TEST_F(QuitChannelTest, ASharedSocketFolderIsMadePrivate) {
    const fs::path folder = m_runtime.Path() / "MirevoQRNB.msg";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    platform::QuitChannel channel("MirevoQRNB");
    ASSERT_TRUE(channel.Listen());
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(QuitChannelTest, ALinkInPlaceOfTheFolderIsNotFollowed) {
    traytest::TempFolder elsewhere;
    fs::create_directory_symlink(elsewhere.Path(), m_runtime.Path() / "MirevoQRNB.msg");
    platform::QuitChannel channel("MirevoQRNB");
    EXPECT_FALSE(channel.Listen());
    EXPECT_EQ(channel.Broadcast(1, 0), 0);
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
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

}  // namespace
