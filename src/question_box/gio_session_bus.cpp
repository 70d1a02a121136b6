// The accessibility bus, looked up through GIO with deadlines: a session bus
// that accepts connections and never answers, or answers once only, or
// whose accessibility launcher never answers, would otherwise hold the
// toolkit's accessibility bridge, and the box, for long or for ever.
#include "question_box/session_bus.h"

#include <gio/gio.h>

namespace {
// One asynchronous step (connecting, or a call), run to its end.
struct Step {
    bool finished = false;
    GDBusConnection* connection = nullptr; // when connecting succeeded
    GVariant* reply = nullptr;             // when the call had one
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
    step->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    step->finished = true;
}

gboolean cancel(gpointer cancellable)
{
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
    return G_SOURCE_REMOVE;
}

// Steps run on a main context of their own, each cancelled at the
// deadline in force: a cancelled step ends at once, so nothing waits on
// after it.
struct Bounded {
    GMainContext* context = nullptr;
    GCancellable* cancellable = nullptr;
    GSource* timer = nullptr;
};

// Sets the deadline (monotonic microseconds) for the steps from now on;
// false when it has passed.
bool boundBy(Bounded& b, gint64 deadline)
{
    if (b.timer != nullptr) {
        g_source_destroy(b.timer);
        g_source_unref(b.timer);
        b.timer = nullptr;
    }
    const gint64 left = deadline - g_get_monotonic_time();
    if (left <= 0 || g_cancellable_is_cancelled(b.cancellable))
        return false;
    b.timer = g_timeout_source_new(static_cast<guint>(left / 1000));
    g_source_set_callback(b.timer, cancel, b.cancellable, nullptr);
    g_source_attach(b.timer, b.context);
    return true;
}

void begin(Bounded& b)
{
    b.context = g_main_context_new();
    g_main_context_push_thread_default(b.context);
    b.cancellable = g_cancellable_new();
}

void end(Bounded& b)
{
    if (b.timer != nullptr) {
        g_source_destroy(b.timer);
        g_source_unref(b.timer);
    }
    g_object_unref(b.cancellable);
    while (g_main_context_iteration(b.context, FALSE)) {
    }
    g_main_context_pop_thread_default(b.context);
    g_main_context_unref(b.context);
}

void runUntilFinished(const Bounded& b, const Step& step)
{
    while (!step.finished)
        g_main_context_iteration(b.context, TRUE);
}

// A connection to the message bus at `address` (one address): it has
// authenticated the box and welcomed it (Hello), a round trip of its own.
GDBusConnection* connectTo(const Bounded& b, const gchar* address)
{
    Step connecting;
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, b.cancellable, connected, &connecting);
    runUntilFinished(b, connecting);
    return connecting.connection;
}

// The reply of `connection`'s `name` to `method`, or null.
GVariant* call(const Bounded& b, GDBusConnection* connection, const gchar* name, const gchar* path,
               const gchar* interface, const gchar* method, const gchar* replyType)
{
    Step calling;
    g_dbus_connection_call(connection, name, path, interface, method, nullptr,
                           G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1, b.cancellable,
                           called, &calling);
    runUntilFinished(b, calling);
    return calling.reply;
}

void closeConnection(GDBusConnection* connection)
{
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
}

// Whether the bus at `address` lets the box connect and answers a call,
// all before `deadline`.
bool answersBy(const gchar* address, gint64 deadline)
{
    Bounded b;
    begin(b);
    bool answered = false;
    if (boundBy(b, deadline)) {
        if (GDBusConnection* connection = connectTo(b, address)) {
            GVariant* reply = call(b, connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "GetId", "(s)");
            answered = reply != nullptr;
            if (reply != nullptr)
                g_variant_unref(reply);
            closeConnection(connection);
        }
    }
    end(b);
    return answered;
}

// The accessibility bus that the session bus at `address` names, or null:
// the connection made by `sessionDeadline`, the name given within
// accessibilityBusWaitMs of it, by `*accessibilityDeadline`, which the bus
// named must answer by too. Its launcher may have to start first.
gchar* accessibilityBusNamedBy(const gchar* address, gint64 sessionDeadline,
                               gint64* accessibilityDeadline)
{
    Bounded b;
    begin(b);
    gchar* named = nullptr;
    if (boundBy(b, sessionDeadline)) {
        if (GDBusConnection* connection = connectTo(b, address)) {
            *accessibilityDeadline = g_get_monotonic_time() + gint64(accessibilityBusWaitMs) * 1000;
            if (boundBy(b, *accessibilityDeadline)) {
                if (GVariant* reply = call(b, connection, "org.a11y.Bus", "/org/a11y/bus",
                                           "org.a11y.Bus", "GetAddress", "(s)")) {
                    g_variant_get(reply, "(s)", &named);
                    g_variant_unref(reply);
                }
            }
            closeConnection(connection);
        }
    }
    end(b);
    return named;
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

char* answeringAccessibilityBus()
{
    const gint64 sessionDeadline = g_get_monotonic_time() + gint64(sessionBusWaitMs) * 1000;
    const gchar* given = g_getenv("AT_SPI_BUS_ADDRESS");
    if (given != nullptr && *given != '\0')
        return answersBy(given, sessionDeadline) ? g_strdup(given) : nullptr;
    gchar* addresses = sessionBusAddresses();
    if (addresses == nullptr)
        return nullptr;
    // One deadline for all of them. Values are escaped: ';' only parts
    // addresses.
    gchar** each = g_strsplit(addresses, ";", -1);
    g_free(addresses);
    gchar* found = nullptr;
    for (gchar** address = each; *address != nullptr && found == nullptr; ++address) {
        if (g_str_has_prefix(*address, "autolaunch:") ||
            !g_dbus_is_supported_address(*address, nullptr))
            continue;
        gint64 accessibilityDeadline = 0;
        found = accessibilityBusNamedBy(*address, sessionDeadline, &accessibilityDeadline);
        if (found != nullptr && !answersBy(found, accessibilityDeadline)) {
            g_free(found);
            found = nullptr;
        }
    }
    g_strfreev(each);
    return found;
}
