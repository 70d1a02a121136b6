// What an application shows, read through its accessibility interface
// (AT-SPI) rather than from its pixels: a private session bus for the test,
// and the roles and names of an application's accessible objects.
#pragma once

#include <atspi/atspi-constants.h>
#include <memory>
#include <string>
#include <vector>

#include "support/proc.h"
#include "support/process.h"

// A session bus of the test program's own, started on first use and ended
// with the program: AT-SPI's client library connects once per process (it
// cannot connect again after atspi_exit). The accessibility bus is started
// on it when an application first asks, in the bus's own runtime folder
// (at-spi's socket is never one that another run shares); all of it goes
// with the program, by its mark.
// The bus sees no X display, so nothing lands on one that outlives a test.
// Only those given its address use it: this process's own environment is
// left as it was.
class SessionBus {
  public:
    // The bus, or null with the reason in `whyNot`.
    static SessionBus* get(std::string* whyNot);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& address() const
    {
        return address_;
    }

  private:
    SessionBus() = default;
    TempDir dir_; // its socket, and the runtime folder of what it starts
    ProcessMark mark_;
    std::unique_ptr<Process> daemon_;
    std::string address_;
};

// An object's role by its AT-SPI value: the names differ between releases
// ("push button" became "button" in AT-SPI 2.56), the values do not.
struct Accessible {
    AtspiRole role;
    std::string name;
    bool operator==(const Accessible& o) const
    {
        return role == o.role && name == o.name;
    }
};

// "ROLE (VALUE): NAME", with the role named as this release names it.
std::string describe(const Accessible& a);

// Every accessible object with a name in the application called
// `application` on `bus`, depth first; empty while it has none.
std::vector<Accessible> accessibleObjects(const SessionBus& bus, const std::string& application);
