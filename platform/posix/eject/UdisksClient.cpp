/*
 * Speaks to udisks2 through blocking GDBus calls on a system bus connection of its own. Connect
 * has to succeed first, since the other calls use the bus it stores. ReadObjects flattens the
 * service's nested answer into blocks and drives, whose object paths are what Unmount and PowerOff
 * expect. Failed calls are turned into a UdisksError, whose name is empty when the failure has no
 * D-Bus error name.
 */
#include "UdisksClient.h"

#include <gio/gio.h>

namespace platform::detail {

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr const char* kManagerObject = "/org/freedesktop/UDisks2";
// An unmount writes back what is still cached: minutes on a slow card, never for ever.
constexpr int kChangeTimeoutMs = 10 * 60 * 1000;
constexpr int kQueryTimeoutMs = 30 * 1000;

// unique_ptr does not call its deleter for null, so a failed call's empty result needs no special
// care. Each Variant owns one reference.
struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Takes ownership of raw, which may be null, and frees it on return.
void TakeError(GError* raw, UdisksError* out) {
    ErrorPtr e(raw);
    if (!e) {
        *out = {"", "no answer"};
        return;
    }
    // Stripping removes the prefix GDBus puts before a remote message:
    // "GDBus.Error:org.freedesktop.UDisks2.Error.DeviceBusy: busy" leaves "busy", with the error
    // name kept separately. Otherwise the name would appear twice once the caller joins both. The
    // returned name is a copy that must be freed.
    if (gchar* remote = g_dbus_error_get_remote_error(e.get())) {
        out->name = remote;
        g_free(remote);
        g_dbus_error_strip_remote_error(e.get());
    } else {
        out->name.clear();
    }
    out->message = e->message ? e->message : "";
}

// Mount points travel as byte arrays ("aay") because paths need not be valid UTF-8. A property
// that is absent or of another type gives an empty list. The text belongs to item, so it is copied
// before item is released.
std::vector<std::string> ByteStrings(GVariant* props, const char* key) {
    std::vector<std::string> out;
    Variant list(g_variant_lookup_value(props, key, G_VARIANT_TYPE("aay")));
    if (!list)
        return out;
    for (gsize i = 0; i < g_variant_n_children(list.get()); ++i) {
        Variant item(g_variant_get_child_value(list.get(), i));
        out.emplace_back(g_variant_get_bytestring(item.get()));
    }
    return out;
}

// One object of the manager's answer: its interfaces and their properties.
void AddObject(const char* path, GVariant* interfaces, UdisksView* view) {
    // The interfaces of one object may come in any order, so block and mount points are gathered
    // here and stored only after the loop. Without a Block interface the gathered mount points are
    // dropped.
    UdisksBlock block;
    bool isBlock = false;
    GVariantIter iter;
    g_variant_iter_init(&iter, interfaces);
    const gchar* name = nullptr;
    GVariant* raw = nullptr;
    // "&s" lends the name, while "@a{sv}" hands over a reference to the properties, which props
    // releases in each round.
    while (g_variant_iter_next(&iter, "{&s@a{sv}}", &name, &raw)) {
        Variant props(raw);
        const std::string interface = name;
        if (interface == "org.freedesktop.UDisks2.Block") {
            isBlock = true;
            const gchar* drive = nullptr;
            if (g_variant_lookup(props.get(), "Drive", "&o", &drive))
                block.drive = drive;
        } else if (interface == "org.freedesktop.UDisks2.Filesystem") {
            block.mountPoints = ByteStrings(props.get(), "MountPoints");
        } else if (interface == "org.freedesktop.UDisks2.Drive") {
            // The lookup leaves the variable alone when the property is absent, so such a drive
            // counts as one that cannot be powered off.
            gboolean canPowerOff = FALSE;
            g_variant_lookup(props.get(), "CanPowerOff", "b", &canPowerOff);
            view->drives.push_back({path, canPowerOff != FALSE});
        }
    }
    if (isBlock) {
        block.object = path;
        view->blocks.push_back(std::move(block));
    }
}

// Both changing methods take one dictionary of options, sent empty here. The new variant has a
// floating reference, which the call consumes, so nobody has to release it.
GVariant* NoOptions() {
    return g_variant_new("(@a{sv})", g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
}

// A change (unmount, power off) may ask the user for authorisation and take long; a query may not.
Variant CallSync(GDBusConnection* bus, const std::string& object, const char* interface, const char* method,
                 bool change, UdisksError* error) {
    GError* e = nullptr;
    GVariant* answer = g_dbus_connection_call_sync(
        bus, kService, object.c_str(), interface, method, change ? NoOptions() : nullptr, nullptr,
        change ? G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION : G_DBUS_CALL_FLAGS_NONE,
        change ? kChangeTimeoutMs : kQueryTimeoutMs, nullptr, &e);
    // The error is written only on failure, and the result is then null, which callers test.
    if (!answer)
        TakeError(e, error);
    return Variant(answer);
}

} // namespace

// Closing is right only because the connection is private; a shared one from g_bus_get_sync must
// not be closed by one of its users.
struct UdisksClient::Connection {
    GDBusConnection* bus = nullptr;
    ~Connection() {
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
    }
};

UdisksClient::UdisksClient() : m_connection(std::make_unique<Connection>()) {}
// Defined below Connection because unique_ptr needs the complete type to delete it.
UdisksClient::~UdisksClient() = default;

// The second step runs only if the first gave an address, so e holds at most one error. The
// message bus flag makes GDBus introduce itself to the bus, which is required before other calls.
bool UdisksClient::Connect(UdisksError* error) {
    GError* e = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &e);
    if (address) {
        m_connection->bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &e);
        g_free(address);
    }
    if (m_connection->bus)
        return true;
    TakeError(e, error);
    return false;
}

bool UdisksClient::ReadObjects(UdisksView* view, UdisksError* error) {
    const Variant reply = CallSync(m_connection->bus, kManagerObject, "org.freedesktop.DBus.ObjectManager",
                                   "GetManagedObjects", false, error);
    if (!reply)
        return false;
    // The iteration below relies on this exact type, as its format string must match the children,
    // so another shape is rejected first.
    if (!g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(a{oa{sa{sv}}})"))) {
        *error = {"", "the disk service answered an unexpected object list"};
        return false;
    }
    Variant objects(g_variant_get_child_value(reply.get(), 0));
    GVariantIter iter;
    g_variant_iter_init(&iter, objects.get());
    const gchar* path = nullptr;
    GVariant* interfaces = nullptr;
    while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        AddObject(path, interfaces, view);
        // The path is borrowed but interfaces is owned, so it is released in each round; AddObject
        // keeps copies only.
        g_variant_unref(interfaces);
    }
    return true;
}

// Any answer means success; its content is not read. The call blocks until then, or until the
// change timeout runs out.
bool UdisksClient::Unmount(const std::string& blockObject, UdisksError* error) {
    return CallSync(m_connection->bus, blockObject, "org.freedesktop.UDisks2.Filesystem", "Unmount", true,
                    error) != nullptr;
}

bool UdisksClient::PowerOff(const std::string& driveObject, UdisksError* error) {
    return CallSync(m_connection->bus, driveObject, "org.freedesktop.UDisks2.Drive", "PowerOff", true,
                    error) != nullptr;
}

} // namespace platform::detail
