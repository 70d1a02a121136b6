// Whether a session bus answers, asked through GIO with a deadline: a bus
// that accepts connections and never answers would otherwise hold the
// toolkit's accessibility bridge, and the box, for ever.
#include "question_box/session_bus.h"

#include <gio/gio.h>

namespace {
// One asynchronous step (connecting, or the call), run to its end.
struct Step {
    bool finished = false;
    GDBusConnection* connection = nullptr; // when connecting succeeded
    bool answered = false;                 // when the call had a reply
};

void connected(GObject*, GAsyncResult* result, gpointer data)
{
    Step* step = static_cast<Step*>(data);
    step->connection = g_dbus_connection_new_for_address_finish(result, nullptr);
    step->finished = true;
}

void called(GObject* source, GAsyncResult* result, gpointer data)
{
    Step* step = static_cast<Step*>(data);
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    step->answered = reply != nullptr;
    if (reply != nullptr)
        g_variant_unref(reply);
    step->finished = true;
}

gboolean cancel(gpointer cancellable)
{
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
    return G_SOURCE_REMOVE;
}

void runUntilFinished(GMainContext* context, const Step& step)
{
    while (!step.finished)
        g_main_context_iteration(context, TRUE);
}

// Whether the bus at `address` (one address) authenticates the box, welcomes
// it and answers a call before `deadline` (monotonic microseconds). A
// cancelled attempt ends at once: nothing waits on after the deadline.
bool answersBy(const gchar* address, gint64 deadline)
{
    const gint64 left = deadline - g_get_monotonic_time();
    if (left <= 0)
        return false;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    GSource* timer = g_timeout_source_new(static_cast<guint>(left / 1000));
    g_source_set_callback(timer, cancel, cancellable, nullptr);
    g_source_attach(timer, context);

    // Connecting to a message bus is itself a round trip: the
    // authentication, then Hello.
    Step connecting;
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, connected, &connecting);
    runUntilFinished(context, connecting);
    bool answered = false;
    if (connecting.connection != nullptr) {
        Step calling;
        g_dbus_connection_call(connecting.connection, "org.freedesktop.DBus",
                               "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", nullptr,
                               G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
                               called, &calling);
        runUntilFinished(context, calling);
        answered = calling.answered;
        g_dbus_connection_close_sync(connecting.connection, nullptr, nullptr);
        g_object_unref(connecting.connection);
    }
    g_source_destroy(timer);
    g_source_unref(timer);
    g_object_unref(cancellable);
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return answered;
}

// The session bus's addresses as the toolkit would find them, without
// autolaunching one: the environment's, else the runtime folder's bus
// when something is there; null when neither names one.
gchar* sessionBusAddresses()
{
    const gchar* named = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (named != nullptr && *named != '\0')
        return g_strdup(named);
    const gchar* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return nullptr;
    gchar* path = g_build_filename(runtime, "bus", nullptr);
    gchar* address = nullptr;
    if (g_file_test(path, G_FILE_TEST_EXISTS)) {
        gchar* escaped = g_dbus_address_escape_value(path);
        address = g_strconcat("unix:path=", escaped, nullptr);
        g_free(escaped);
    }
    g_free(path);
    return address;
}
} // namespace

char* answeringSessionBus()
{
    gchar* addresses = sessionBusAddresses();
    if (addresses == nullptr)
        return nullptr;
    // One deadline for all of them. Values are escaped: ';' only parts
    // addresses.
    const gint64 deadline = g_get_monotonic_time() + gint64(sessionBusWaitMs) * 1000;
    gchar** each = g_strsplit(addresses, ";", -1);
    g_free(addresses);
    gchar* found = nullptr;
    for (gchar** address = each; *address != nullptr && found == nullptr; ++address) {
        if (g_str_has_prefix(*address, "autolaunch:") ||
            !g_dbus_is_supported_address(*address, nullptr))
            continue;
        if (answersBy(*address, deadline))
            found = g_strdup(*address);
    }
    g_strfreev(each);
    return found;
}
