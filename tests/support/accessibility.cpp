#include "accessibility.h"

#include <atspi/atspi.h>
#include <chrono>
#include <cstdlib>

namespace {
std::string takeString(gchar* text)
{
    std::string s = text != nullptr ? text : "";
    g_free(text);
    return s;
}

void collect(AtspiAccessible* node, std::vector<Accessible>* found, int depth)
{
    if (depth > 32)
        return;
    const std::string name = takeString(atspi_accessible_get_name(node, nullptr));
    if (!name.empty())
        found->push_back({takeString(atspi_accessible_get_role_name(node, nullptr)), name});
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (child == nullptr)
            continue;
        collect(child, found, depth + 1);
        g_object_unref(child);
    }
}
} // namespace

std::unique_ptr<SessionBus> SessionBus::start(std::string* whyNot)
{
    std::unique_ptr<SessionBus> bus(new SessionBus());
    // The session's own configuration (services it can start included),
    // listening in the test's scratch folder.
    bus->daemon_ = std::make_unique<Process>(std::vector<std::string>{
        "/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1",
        "--address=unix:path=" + bus->dir_.path() + "/bus"});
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
    address.erase(address.find('\n'));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return bus;
}

SessionBus::~SessionBus()
{
    atspi_exit();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    daemon_.reset(); // the daemon, and what it started in its group
}

std::vector<Accessible> accessibleObjects(const std::string& application)
{
    atspi_init();
    std::vector<Accessible> found;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app == nullptr)
            continue;
        if (takeString(atspi_accessible_get_name(app, nullptr)) == application)
            collect(app, &found, 0);
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}
