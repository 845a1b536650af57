// A minimal tray host for the tray tests: owns the StatusNotifierWatcher name on the session bus
// and writes one line per registered item ("item <bus name> <object path>") to the file named by
// its argument, after a first line "ready" once the name is owned.
#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

// Answers a tray program's D-Bus calls until the bus name is lost. main stores the output path,
// exports the object described here and only then asks for the name; the GLib main loop runs the
// callbacks from there on. OnMethod and OnNameAcquired report through WriteLine, and OnNameLost
// ends the loop and so the program.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

std::string g_outputPath;

// Opens and closes the file for each line, so another process can read it at once. Lines are
// appended to what is there; if the file cannot be opened, the line is dropped.
void WriteLine(const std::string& line) {
    if (FILE* out = std::fopen(g_outputPath.c_str(), "a")) {
        std::fputs((line + "\n").c_str(), out);
        std::fclose(out);
    }
}

void OnMethod(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const gchar* path = nullptr;
        // "&s" borrows the string from `parameters`, so it must not be freed.
        g_variant_get(parameters, "(&s)", &path);
        // An argument that is no object path gets the default path. The bus name is the caller's
        // own in both cases: ":1.42" passing "/a/b" gives "item :1.42 /a/b".
        WriteLine(std::string("item ") + sender + " " + (path[0] == '/' ? path : "/StatusNotifierItem"));
    }
    // Replies to both methods, with no value; without it the caller would wait until its timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                        GError**, gpointer) {
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0)
        return g_variant_new_boolean(TRUE);
    if (g_strcmp0(name, "ProtocolVersion") == 0)
        return g_variant_new_int32(0);
    // Length 0 gives an empty string array.
    const gchar* none[] = {nullptr};
    return g_variant_new_strv(none, 0);
}

void OnNameAcquired(GDBusConnection*, const gchar*, gpointer) {
    WriteLine("ready");
}

// GLib also calls this when the name cannot be obtained at all; the program then ends without a
// "ready" line.
void OnNameLost(GDBusConnection*, const gchar*, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    g_outputPath = argv[1];
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr)
        return 1;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {OnMethod, OnGetProperty, nullptr, {}};
    // Exported before the name is requested, so a client that sees the name already finds the
    // object.
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, nullptr,
                                      nullptr, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                 OnNameAcquired, OnNameLost, loop, nullptr);
    g_main_loop_run(loop);
    return 0;
}
