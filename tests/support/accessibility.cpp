/*
 * Starts a private D-Bus daemon, connects the AT-SPI client library to it and flattens an
 * application's tree of accessible objects into a list. SessionBus::get has to succeed before
 * accessibleObjects runs, because it calls atspi_init; the bus argument itself is not read. The
 * walk goes from the AT-SPI desktop to the applications with the wanted name and then down through
 * their children. Strings and object references that AT-SPI hands out belong to this code, which
 * frees each one after use.
 */
#include "accessibility.h"

#include <atspi/atspi.h>
#include <chrono>

#include "scoped_env.h"

namespace {
// Takes ownership of `text`: copies it, then frees it. Null becomes an empty string, and g_free
// accepts null.
std::string takeString(gchar* text)
{
    std::string s = text != nullptr ? text : "";
    g_free(text);
    return s;
}

void collect(AtspiAccessible* node, std::vector<Accessible>* found, int depth)
{
    // The application is at depth 0, so objects down to depth 32 are read; the limit ends the
    // recursion should a tree lead back into itself.
    if (depth > 32)
        return;
    const std::string name = takeString(atspi_accessible_get_name(node, nullptr));
    // An object without a name is left out, but its children are still visited.
    if (!name.empty())
        found->push_back({atspi_accessible_get_role(node, nullptr), name});
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        // A child can vanish between the count and this call.
        if (child == nullptr)
            continue;
        collect(child, found, depth + 1);
        g_object_unref(child);
    }
}
} // namespace

std::string describe(const Accessible& a)
{
    return takeString(atspi_role_get_name(a.role)) + " (" + std::to_string(a.role) + "): " + a.name;
}

SessionBus* SessionBus::get(std::string* whyNot)
{
    // Set only once everything has worked, so a call after a failed start tries again with a new
    // daemon.
    static std::unique_ptr<SessionBus> shared;
    if (shared)
        return shared.get();
    std::unique_ptr<SessionBus> bus(new SessionBus());
    // The session's own configuration (services it can start included),
    // listening in the test's scratch folder.
    bus->daemon_ = std::make_unique<Process>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                 "--print-address=1",
                                 "--address=unix:path=" + bus->dir_.path() + "/bus"},
        std::vector<std::string>{"DISPLAY", "XDG_RUNTIME_DIR=" + bus->dir_.path(),
                                 "DBUS_SESSION_BUS_ADDRESS", bus->mark_.entry()});
    // The newline shows that the whole address has been printed. The wait also ends when the
    // daemon dies, hence the second look for the newline.
    std::string address;
    if (!waitUntil(std::chrono::seconds(20),
                   [&] {
                       address = bus->daemon_->out();
                       return address.find('\n') != std::string::npos || !bus->daemon_->running();
                   }) ||
        address.find('\n') == std::string::npos) {
        *whyNot = "dbus-daemon did not start: " + bus->daemon_->err();
        return nullptr;
    }
    bus->address_ = address.substr(0, address.find('\n'));
    {
        // AT-SPI finds the accessibility bus through the session bus named
        // in the environment, once.
        const ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus->address_);
        atspi_init();
    }
    shared = std::move(bus);
    return shared.get();
}

SessionBus::~SessionBus()
{
    // The client library lets go of the bus while the daemon is still there to talk to.
    atspi_exit();
    daemon_.reset(); // the daemon, and what it started in its group; the
                     // mark then ends whatever left the group
}

std::vector<Accessible> accessibleObjects(const SessionBus&, const std::string& application)
{
    std::vector<Accessible> found;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app == nullptr)
            continue;
        // Several applications of the same name all add to the one list.
        if (takeString(atspi_accessible_get_name(app, nullptr)) == application)
            collect(app, &found, 0);
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}
