// What an application shows, read through its accessibility interface
// (AT-SPI) rather than from its pixels: a private session bus for the test,
// and the roles and names of an application's accessible objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "process.h"

// A session bus of the test's own, named in this process's
// DBUS_SESSION_BUS_ADDRESS (and so in its children's) while it lives. The
// accessibility bus is started on it when an application first asks; all
// of it goes with this.
class SessionBus {
  public:
    static std::unique_ptr<SessionBus> start(std::string* whyNot);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

  private:
    SessionBus() = default;
    TempDir dir_;
    std::unique_ptr<Process> daemon_;
};

struct Accessible {
    std::string role; // AT-SPI's role name: "label", "push button", "dialog"...
    std::string name;
    bool operator==(const Accessible& o) const
    {
        return role == o.role && name == o.name;
    }
};

// Every accessible object with a name in the application called
// `application` on the session bus, depth first; empty while it has none.
std::vector<Accessible> accessibleObjects(const std::string& application);
