// A stand-in for the system's disk service in the eject tests: owns org.freedesktop.UDisks2 on the
// bus of $DBUS_SESSION_BUS_ADDRESS and publishes the block devices and drives given as arguments:
//
//   fake_udisks OUTPUT [--block NAME MOUNTPOINT DRIVE]... [--drive NAME CANPOWEROFF]...
//                      [--fail METHOD ERROR-NAME MESSAGE]...
//
// (MOUNTPOINT "-": a file system that is not mounted; DRIVE "-": none). Writes "ready" to OUTPUT
// once the name is owned, then one line per call: "<method> <object path>".
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Publishes a small tree of D-Bus objects built from the command line and logs every method call
// made on it. ParseArguments fills the global lists, main registers an object for each entry and
// takes the service name, and from then on OnMethod answers out of the same lists. They must be
// complete before registration and do not change afterwards. The callbacks run in the main loop on
// one thread, so the globals need no lock, and the process ends when the name is lost.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.DBus.ObjectManager">
    <method name="GetManagedObjects"><arg type="a{oa{sa{sv}}}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.UDisks2.Filesystem">
    <method name="Unmount"><arg type="a{sv}" direction="in"/></method>
  </interface>
  <interface name="org.freedesktop.UDisks2.Drive">
    <method name="PowerOff"><arg type="a{sv}" direction="in"/></method>
  </interface>
</node>)";

constexpr const char* kRoot = "/org/freedesktop/UDisks2";

struct Block {
    std::string name, mountPoint, drive;
};
struct Drive {
    std::string name;
    bool canPowerOff = false;
};
// The D-Bus error name and the text sent with it; the name must have the dotted form of a D-Bus
// error name.
struct Failure {
    std::string name, message;
};

std::string g_output;
std::vector<Block> g_blocks;
std::vector<Drive> g_drives;
// A second --fail for the same method replaces the first, as the entry is assigned by key.
std::map<std::string, Failure> g_failures; // by method

void WriteLine(const std::string& line) {
    // The file is opened and closed for each line, so a test polling it sees the line as soon as
    // the call is handled. If the file cannot be opened, the line is dropped.
    if (FILE* out = std::fopen(g_output.c_str(), "a")) {
        std::fputs((line + "\n").c_str(), out);
        std::fclose(out);
    }
}

std::string BlockPath(const std::string& name) {
    return std::string(kRoot) + "/block_devices/" + name;
}
std::string DrivePath(const std::string& name) {
    // An object path cannot be empty, so "/" stands for a block device without a drive.
    return name == "-" ? "/" : std::string(kRoot) + "/drives/" + name;
}

// The nesting is interface name, then property name, then value. The result is a floating
// reference, which the builder in ManagedObjects takes over, so nobody has to release it.
GVariant* BlockInterfaces(const Block& b) {
    GVariantBuilder block;
    g_variant_builder_init(&block, G_VARIANT_TYPE("a{sv}"));
    // The service publishes device names and mount points as byte arrays with a closing zero byte,
    // since a path need not be valid UTF-8; a plain string would have the wrong type for a client.
    g_variant_builder_add(&block, "{sv}", "Device", g_variant_new_bytestring(("/dev/" + b.name).c_str()));
    g_variant_builder_add(&block, "{sv}", "Drive", g_variant_new_object_path(DrivePath(b.drive).c_str()));
    GVariantBuilder mounts;
    g_variant_builder_init(&mounts, G_VARIANT_TYPE("aay"));
    // For "-" the array stays empty but the Filesystem interface is still published, which is how
    // an unmounted file system looks to a client.
    if (b.mountPoint != "-")
        g_variant_builder_add(&mounts, "@ay", g_variant_new_bytestring(b.mountPoint.c_str()));
    GVariantBuilder fs;
    g_variant_builder_init(&fs, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&fs, "{sv}", "MountPoints", g_variant_builder_end(&mounts));
    GVariantBuilder interfaces;
    g_variant_builder_init(&interfaces, G_VARIANT_TYPE("a{sa{sv}}"));
    g_variant_builder_add(&interfaces, "{s@a{sv}}", "org.freedesktop.UDisks2.Block",
                          g_variant_builder_end(&block));
    g_variant_builder_add(&interfaces, "{s@a{sv}}", "org.freedesktop.UDisks2.Filesystem",
                          g_variant_builder_end(&fs));
    return g_variant_builder_end(&interfaces);
}

GVariant* DriveInterfaces(const Drive& d) {
    GVariantBuilder drive;
    g_variant_builder_init(&drive, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&drive, "{sv}", "CanPowerOff", g_variant_new_boolean(d.canPowerOff));
    g_variant_builder_add(&drive, "{sv}", "Removable", g_variant_new_boolean(TRUE));
    GVariantBuilder interfaces;
    g_variant_builder_init(&interfaces, G_VARIANT_TYPE("a{sa{sv}}"));
    g_variant_builder_add(&interfaces, "{s@a{sv}}", "org.freedesktop.UDisks2.Drive",
                          g_variant_builder_end(&drive));
    return g_variant_builder_end(&interfaces);
}

// Built afresh from the lists for each request. An Unmount changes nothing in them, so a mount
// point is still reported after a successful one.
GVariant* ManagedObjects() {
    GVariantBuilder objects;
    g_variant_builder_init(&objects, G_VARIANT_TYPE("a{oa{sa{sv}}}"));
    for (const Block& b : g_blocks)
        g_variant_builder_add(&objects, "{o@a{sa{sv}}}", BlockPath(b.name).c_str(), BlockInterfaces(b));
    for (const Drive& d : g_drives)
        g_variant_builder_add(&objects, "{o@a{sa{sv}}}", DrivePath(d.name).c_str(), DriveInterfaces(d));
    // A D-Bus reply body is a tuple even for a single value, hence the outer parentheses around
    // the dictionary.
    return g_variant_new("(@a{oa{sa{sv}}})", g_variant_builder_end(&objects));
}

void OnMethod(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method, GVariant*,
              GDBusMethodInvocation* invocation, gpointer) {
    // Written before the answer goes out, so refused calls are logged too, and a caller that has
    // its reply can already read the line.
    WriteLine(std::string(method) + " " + path);
    const auto failure = g_failures.find(method);
    if (failure != g_failures.end()) {
        g_dbus_method_invocation_return_dbus_error(invocation, failure->second.name.c_str(),
                                                   failure->second.message.c_str());
        return;
    }
    // A null value sends an empty reply, which fits Unmount and PowerOff, as neither declares an
    // output argument.
    g_dbus_method_invocation_return_value(
        invocation, std::strcmp(method, "GetManagedObjects") == 0 ? ManagedObjects() : nullptr);
}

void OnNameAcquired(GDBusConnection*, const gchar*, gpointer) {
    WriteLine("ready");
}

void OnNameLost(GDBusConnection*, const gchar*, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

bool ParseArguments(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        // The bound makes sure that all three values are there. With "--block sdb1 /m Stick" from
        // index 2, argc is 6 and 5 < 6 holds; i then moves to 5 and the loop ends. Without
        // "Stick", 5 < 5 fails and the arguments are rejected.
        if (option == "--block" && i + 3 < argc) {
            g_blocks.push_back({argv[i + 1], argv[i + 2], argv[i + 3]});
            i += 3;
        } else if (option == "--drive" && i + 2 < argc) {
            g_drives.push_back({argv[i + 1], std::string(argv[i + 2]) == "1"});
            i += 2;
        } else if (option == "--fail" && i + 3 < argc) {
            g_failures[argv[i + 1]] = {argv[i + 2], argv[i + 3]};
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The exit code tells the causes apart: 2 for bad arguments, 1 for no bus.
    if (argc < 2 || !ParseArguments(argc, argv))
        return 2;
    g_output = argv[1];
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr)
        return 1;
    // The interfaces are picked by their position in the XML below: 0 the object manager, 1 the
    // file system, 2 the drive. Reordering the XML would attach the wrong methods to the paths.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The null entries are the property getter and setter; properties are delivered only through
    // GetManagedObjects.
    static const GDBusInterfaceVTable vtable = {OnMethod, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, kRoot, node->interfaces[0], &vtable, nullptr, nullptr, nullptr);
    for (const Block& b : g_blocks)
        g_dbus_connection_register_object(bus, BlockPath(b.name).c_str(), node->interfaces[1], &vtable,
                                          nullptr, nullptr, nullptr);
    for (const Drive& d : g_drives)
        g_dbus_connection_register_object(bus, DrivePath(d.name).c_str(), node->interfaces[2], &vtable,
                                          nullptr, nullptr, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // The name is taken last, so by the time "ready" is written every object is registered and can
    // answer.
    g_bus_own_name_on_connection(bus, "org.freedesktop.UDisks2", G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired,
                                 OnNameLost, loop, nullptr);
    g_main_loop_run(loop);
    return 0;
}
