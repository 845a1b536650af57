// The tray program in a desktop session with a tray host: a private X server and session bus, a
// minimal StatusNotifierWatcher, and the program copied into a folder of its own beside a stand-in
// updater. The icon's tip, icon and menu are read back over the bus, and the menu is used.
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcesses;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts newlines, so a line still being written does not count yet, and a file that does not
// exist gives 0.
size_t LineCount(const fs::path& path) {
    const std::string text = ReadText(path);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class TrayDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path app = m_dir.Path() / "app";
        fs::create_directories(app);
        fs::copy_file(std::string(MIREVO_PROGRAM_DIR) + "/MirevoQRNB_TrayApp", app / "MirevoQRNB_TrayApp");
        fs::copy_file(std::string(MIREVO_PROGRAM_DIR) + "/MirevoQRNB.png", app / "MirevoQRNB.png");
        // The script appends, so each start adds one line, and $0 records the path it was started
        // by.
        m_dir.Write("app/MirevoQRNB", "#!/bin/sh\necho \"$0\" >> '" + Started().string() + "'\n");
        fs::permissions(app / "MirevoQRNB", fs::perms::owner_all);
        fs::create_directories(m_dir.Path() / "run");
        // Replaces the mode with owner-only access, as is expected of an XDG runtime folder.
        fs::permissions(m_dir.Path() / "run", fs::perms::owner_all);

        ASSERT_TRUE(StartDisplay());
        ASSERT_TRUE(StartBus());
        ASSERT_TRUE(StartHost());
    }

    fs::path Started() const { return m_dir.Path() / "started"; }
    std::string Log() const { return (m_dir.Path() / "children.log").string(); }

    // Lets the X server pick a free display number and report it through a pipe, so parallel runs
    // do not collide on a fixed number.
    bool StartDisplay() {
        int fds[2];
        // Close-on-exec keeps stray copies of the pipe out of the other children. A leftover write
        // end would prevent the read loop from seeing the end of the pipe.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        // The server writes to descriptor 3, so the pipe's write end has to arrive there in the
        // child. Our own copy is closed right afterwards: if the server dies early, the read then
        // ends instead of blocking forever.
        m_children.Start(
            {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"}, Log(), {},
            fds[1]);
        ::close(fds[1]);
        // The number and its newline come in two writes; closing early would make the server quit.
        std::string text;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            text += c;
        ::close(fds[0]);
        // Digits without the newline mean that the server went away in the middle of its report,
        // so the number is not used.
        if (text.empty() || c != '\n')
            return false;
        // A report of "99" and a newline becomes the display name ":99".
        m_display = ":" + text;
        return true;
    }

    bool StartBus() {
        const fs::path socket = m_dir.Path() / "bus";
        m_busAddress = "unix:path=" + socket.string();
        // Without forking, the daemon stays the direct child that m_children started and can stop.
        // The address is chosen here, so it need not be read from the daemon's output.
        m_children.Start({"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + m_busAddress},
                         Log());
        // The socket file appears when the daemon binds its address, which makes it the sign that
        // clients can soon connect.
        return ChildProcesses::WaitUntil([&] { return fs::exists(socket); });
    }

    bool StartHost() {
        const fs::path out = m_dir.Path() / "host.txt";
        m_children.Start({std::string(MIREVO_TOOLS_DIR) + "/fake_tray_host", out.string()}, Log(),
                         {{"DBUS_SESSION_BUS_ADDRESS", m_busAddress}});
        // The host has to be ready before the tray program starts, so that a watcher is there to
        // register with.
        return ChildProcesses::WaitUntil([&] { return ReadText(out).find("ready\n") != std::string::npos; });
    }

    pid_t StartTray() {
        // The environment points at the private display and bus and blanks the Wayland display, so
        // the developer's own session is not touched. Leak detection is off because a leak report
        // would change the exit code that the test compares with 0. The log is kept apart from the
        // other children's, since the test searches it.
        return m_children.Start({(m_dir.Path() / "app" / "MirevoQRNB_TrayApp").string()},
                                (m_dir.Path() / "tray.log").string(),
                                {{"DISPLAY", m_display},
                                 {"WAYLAND_DISPLAY", ""},
                                 {"DBUS_SESSION_BUS_ADDRESS", m_busAddress},
                                 {"MIREVO_VOLUMES", ""},
                                 {"XDG_RUNTIME_DIR", (m_dir.Path() / "run").string()},
                                 {"XDG_CONFIG_HOME", (m_dir.Path() / "run").string()},
                                 {"NO_AT_BRIDGE", "1"},
                                 {"ASAN_OPTIONS", "detect_leaks=0"}});
    }

    // The item's bus name and object path once the host saw it register.
    bool WaitForItem(std::string* name, std::string* path) {
        const fs::path out = m_dir.Path() / "host.txt";
        if (!ChildProcesses::WaitUntil([&] { return ReadText(out).find("item ") != std::string::npos; }))
            return false;
        // Skips what the host wrote before, such as its ready line. From "item :1.5 /Item" the
        // three reads take the word "item", then ":1.5" as the name and "/Item" as the path.
        std::istringstream lines(ReadText(out).substr(ReadText(out).find("item ")));
        std::string word;
        lines >> word >> *name >> *path;
        return true;
    }

    // Waits at most 5 seconds for the answer. The caller owns the reply and must unref it; on an
    // error the test is marked as failed and null comes back. Floating parameters are consumed by
    // the call, so callers do not free them.
    GVariant* Call(const std::string& name, const std::string& path, const char* interface,
                   const char* method, GVariant* parameters) {
        GError* error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_sync(m_bus, name.c_str(), path.c_str(), interface, method, parameters,
                                        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (error != nullptr) {
            ADD_FAILURE() << method << ": " << error->message;
            g_error_free(error);
        }
        return reply;
    }

    std::string ItemProperty(const std::string& name, const std::string& path, const char* property) {
        GVariant* reply = Call(name, path, "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.StatusNotifierItem", property));
        if (reply == nullptr)
            return {};
        GVariant* boxed = nullptr;
        g_variant_get(reply, "(v)", &boxed);
        // Text properties are strings, but "Menu" is an object path, a type of its own that the
        // same getter reads. Other types give an empty text. The value is copied here because the
        // pointer belongs to boxed, which is released next.
        std::string value = g_variant_is_of_type(boxed, G_VARIANT_TYPE_STRING) ||
                                    g_variant_is_of_type(boxed, G_VARIANT_TYPE_OBJECT_PATH)
                                ? g_variant_get_string(boxed, nullptr)
                                : "";
        g_variant_unref(boxed);
        g_variant_unref(reply);
        return value;
    }

    // Menu labels to item ids, from the exported menu's top level.
    std::map<std::string, int> MenuItems(const std::string& name, const std::string& menuPath) {
        std::map<std::string, int> items;
        // Asks for the children of the root item 0, one level deep; the empty name list requests
        // all properties.
        GVariant* reply = Call(name, menuPath, "com.canonical.dbusmenu", "GetLayout",
                               g_variant_new("(ii@as)", 0, 1, g_variant_new_strv(nullptr, 0)));
        if (reply == nullptr)
            return items;
        // The reply is a revision followed by the root item, and an item is its id, its properties
        // and its children. Hence index 1 here and index 2 below.
        GVariant* layout = g_variant_get_child_value(reply, 1);
        GVariant* children = g_variant_get_child_value(layout, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            // Children are wrapped in variants, so each must be unboxed before its id and
            // properties can be read.
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            gint32 id = 0;
            GVariant* props = nullptr;
            g_variant_get_child(child, 0, "i", &id);
            props = g_variant_get_child_value(child, 1);
            const gchar* label = nullptr;
            // The label is borrowed from props, so it is copied into the map before props is
            // released. Entries without a label, such as separators, are left out.
            if (g_variant_lookup(props, "label", "&s", &label))
                items[label] = id;
            g_variant_unref(props);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(layout);
        g_variant_unref(reply);
        return items;
    }

    // endsProgram: the program may be gone before its answer is sent, so none is waited for.
    void Click(const std::string& name, const std::string& menuPath, int id, bool endsProgram = false) {
        // The arguments are the item's id, the event's name, unused event data and a timestamp of
        // 0.
        GVariant* parameters = g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u);
        if (endsProgram) {
            g_dbus_connection_call(m_bus, name.c_str(), menuPath.c_str(), "com.canonical.dbusmenu", "Event",
                                   parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                                   nullptr);
            // The call above is only queued, so the flush makes sure that it goes out before the
            // test starts waiting for the exit.
            g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
            return;
        }
        if (GVariant* reply = Call(name, menuPath, "com.canonical.dbusmenu", "Event", parameters))
            g_variant_unref(reply);
    }

    void ConnectToBus() {
        GError* error = nullptr;
        // Connects by address, independent of the test's own environment. The message bus flag
        // makes the library introduce itself to the daemon, without which no calls would be
        // routed. On failure m_bus stays null, which the test checks.
        m_bus = g_dbus_connection_new_for_address_sync(
            m_busAddress.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (error != nullptr)
            g_error_free(error);
    }

    void TearDown() override {
        // Null when SetUp or the test stopped before connecting. This runs before the members are
        // destroyed, so the bus is still up when the connection is released.
        if (m_bus != nullptr)
            g_object_unref(m_bus);
    }

    testsupport::TempFolder m_dir;
    std::string m_display;
    std::string m_busAddress;
    GDBusConnection* m_bus = nullptr;
    ChildProcesses m_children; // declared last: stopped before the folder goes
};

TEST_F(TrayDesktopTest, IconMenuAndActivationWorkWithATrayHost) {
    const pid_t tray = StartTray();
    std::string name;
    std::string path;
    ASSERT_TRUE(WaitForItem(&name, &path)) << m_display << "\n"
                                           << ReadText(m_dir.Path() / "tray.log") << ReadText(Log());
    ConnectToBus();
    ASSERT_NE(m_bus, nullptr);

    EXPECT_EQ(ItemProperty(name, path, "Title"), "MirevoQRNB");
    EXPECT_EQ(ItemProperty(name, path, "IconName"), "MirevoQRNB");
    EXPECT_EQ(ItemProperty(name, path, "IconThemePath"), (m_dir.Path() / "app").string());
    const std::string menuPath = ItemProperty(name, path, "Menu");
    const std::map<std::string, int> items = MenuItems(name, menuPath);
    ASSERT_EQ(items.size(), 2u);
    // Checked first because at() below throws for a missing label.
    ASSERT_TRUE(items.count("Open") && items.count("Close"));

    // "Open" starts the updater from the tray program's own folder.
    Click(name, menuPath, items.at("Open"));
    ASSERT_TRUE(ChildProcesses::WaitUntil([&] { return LineCount(Started()) == 1; }));
    // The script's $0 shows that the copy beside the tray program was started, by its full path.
    EXPECT_EQ(ReadText(Started()), (m_dir.Path() / "app" / "MirevoQRNB").string() + "\n");

    // Activating the icon does the same.
    g_variant_unref(
        Call(name, path, "org.kde.StatusNotifierItem", "SecondaryActivate", g_variant_new("(ii)", 0, 0)));
    // The file is appended to, so the second start shows as a second line.
    ASSERT_TRUE(ChildProcesses::WaitUntil([&] { return LineCount(Started()) == 2; }));

    Click(name, menuPath, items.at("Close"), true);
    EXPECT_EQ(m_children.WaitForExit(tray), 0);
    // The program logs "no icon" when it runs without a display, so its absence confirms that an
    // icon was in use.
    EXPECT_EQ(ReadText(m_dir.Path() / "tray.log").find("no icon"), std::string::npos);
}

} // namespace
