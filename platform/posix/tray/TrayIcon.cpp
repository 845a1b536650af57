// The tray icon over libayatana-appindicator (StatusNotifierItem), with GTK for the menu and the
// GLib main loop as the program's event loop. Without a display the loop still runs, so the
// caller's periodic work goes on without an icon.
#include "platform/TrayIcon.h"

#include "platform/Paths.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <atomic>
#include <csignal>

namespace platform {
namespace {

constexpr const char* kIndexKey = "mirevo-menu-index";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

// Whether a StatusNotifierItem host is there to show the icon now.
bool TrayHostPresent() {
    // Asks the session bus whether kWatcherName has an owner at this moment. No bus, a failed call
    // or a wait beyond 1000 ms all count as no host, because present stays FALSE unless a reply
    // sets it.
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    gboolean present = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &present);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    g_object_unref(bus);
    return present != FALSE;
}

} // namespace

// Handed out as a raw pointer to the signal, timer and menu callbacks, so it must keep one address
// for as long as they are registered; TrayIcon holds it behind a unique_ptr.
struct TrayIcon::Impl {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    AppIndicator* indicator = nullptr;
    GtkWidget* menu = nullptr;
    std::vector<TrayMenuItem> items;
    std::atomic<bool> quit{false};
    // Borrowed from the caller of Run() and valid only during that call; Run() clears it before
    // returning.
    const std::function<void()>* onTick = nullptr;
    // Taken from construction on, so that a signal before Run() still ends the loop cleanly.
    guint signals[3] = {
        g_unix_signal_add(SIGTERM, &Impl::OnSignal, this),
        g_unix_signal_add(SIGINT, &Impl::OnSignal, this),
        g_unix_signal_add(SIGHUP, &Impl::OnSignal, this),
    };

    // The signal sources go first, since their callbacks hold this pointer. Their ids are still
    // valid here because OnSignal returns G_SOURCE_CONTINUE and so leaves its source installed.
    // The menu is destroyed and then unreferenced, which gives back the reference BuildMenu took
    // with g_object_ref_sink.
    ~Impl() {
        for (guint id : signals)
            g_source_remove(id);
        if (indicator != nullptr)
            g_object_unref(indicator);
        if (menu != nullptr) {
            gtk_widget_destroy(menu);
            g_object_unref(menu);
        }
        g_main_loop_unref(loop);
    }

    static void OnMenuItem(GtkMenuItem* item, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Item 0 is stored as a null pointer, which reads back as index 0. The range check and the
        // test for an empty action let an entry without an action be clicked with no effect.
        const size_t index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), kIndexKey));
        if (index < self->items.size() && self->items[index].action)
            self->items[index].action();
    }

    static gboolean OnTimer(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (self->onTick != nullptr && *self->onTick)
            (*self->onTick)();
        // Catches a quit request that came after Run() tested the flag but before the loop was
        // running: g_main_loop_run would undo that early g_main_loop_quit, so the next tick ends
        // the loop instead.
        if (self->quit.load())
            g_main_loop_quit(self->loop);
        return G_SOURCE_CONTINUE;
    }

    // GLib calls this from the main loop and not inside the signal handler itself, so ordinary
    // calls are allowed here.
    static gboolean OnSignal(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->quit.store(true);
        g_main_loop_quit(self->loop);
        return G_SOURCE_CONTINUE;
    }

    // Needs items filled first, as each entry carries only its index into that list. Returns the
    // entry at activateItem, or null when the index is past the end, in which case Create sets no
    // secondary target.
    GtkWidget* BuildMenu(size_t activateItem) {
        GtkWidget* built = gtk_menu_new();
        g_object_ref_sink(built);
        GtkWidget* activate = nullptr;
        for (size_t i = 0; i < items.size(); ++i) {
            GtkWidget* item = gtk_menu_item_new_with_label(items[i].text.c_str());
            g_object_set_data(G_OBJECT(item), kIndexKey, GSIZE_TO_POINTER(i));
            g_signal_connect(item, "activate", G_CALLBACK(&Impl::OnMenuItem), this);
            gtk_menu_shell_append(GTK_MENU_SHELL(built), item);
            if (i == activateItem)
                activate = item;
        }
        gtk_widget_show_all(built);
        menu = built;
        return activate;
    }
};

TrayIcon::TrayIcon() : m_impl(std::make_unique<Impl>()) {}

TrayIcon::~TrayIcon() = default;

TrayStatus TrayIcon::Create(std::string_view iconPath, std::string_view tip, std::vector<TrayMenuItem> menu,
                            size_t activateItem) {
    if (m_impl->indicator != nullptr)
        return TrayStatus::kShown;
    // Unlike gtk_init, this reports a missing display instead of ending the process, so the caller
    // can still go on to Run().
    if (!gtk_init_check(nullptr, nullptr))
        return TrayStatus::kNoDisplay;
    m_impl->items = std::move(menu);
    GtkWidget* activate = m_impl->BuildMenu(activateItem);

    // The host finds the icon by name in a theme folder: the PNG's folder and its name without ".png".
    const std::string native = ToNativePath(iconPath);
    // "/opt/app/tray.png" gives the folder "/opt/app" and the name "tray"; a bare "tray.png" gives
    // "." and "tray". A name that is just ".png" is kept whole, so the name is not cut down to
    // nothing.
    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash);
    std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);

    const std::string title(tip);
    m_impl->indicator = app_indicator_new_with_path(
        title.c_str(), name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS, folder.c_str());
    app_indicator_set_title(m_impl->indicator, title.c_str());
    app_indicator_set_menu(m_impl->indicator, GTK_MENU(m_impl->menu));
    if (activate != nullptr)
        app_indicator_set_secondary_activate_target(m_impl->indicator, activate);
    app_indicator_set_status(m_impl->indicator, APP_INDICATOR_STATUS_ACTIVE);
    return TrayHostPresent() ? TrayStatus::kShown : TrayStatus::kNoTrayHost;
}

void TrayIcon::Run(int tickMs, const std::function<void()>& onTick) {
    if (m_impl->quit.load())
        return;
    m_impl->onTick = &onTick;
    // An interval of zero or less becomes 1 ms, so that the timer does not fire without pause.
    const guint timer =
        g_timeout_add(static_cast<guint>(tickMs > 0 ? tickMs : 1), &Impl::OnTimer, m_impl.get());
    g_main_loop_run(m_impl->loop);
    g_source_remove(timer);
    m_impl->onTick = nullptr;
}

void TrayIcon::Quit() {
    // The flag is set before the loop is told to stop: if the loop is not running yet, Run() or
    // its first tick finds the flag and ends.
    m_impl->quit.store(true);
    g_main_loop_quit(m_impl->loop);
}

} // namespace platform
