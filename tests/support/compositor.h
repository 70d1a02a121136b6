// Wayland compositors for the tests, each nested on an Xvfb of its own (its
// X11 backend) with Xwayland for X clients: weston, KWin and mutter as
// Debian ships them. Input goes in through XTEST on the outer Xvfb, which
// the compositor forwards; pixels come from the outer Xvfb's root.
//
// Compositors pick their own X display numbers, so the suite runs inside a
// private mount, network and PID namespace (see enterPrivateNamespace).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/image.h"
#include "support/process.h"
#include "support/xserver.h"

enum class CompositorKind { weston, kwin, mutter };

// How a compositor scales its output and the X11 programs on it.
struct CompositorScale {
    int scale = 1; // device pixels per logical pixel on the output
    // Xft.dpi at the output's scale in Xwayland's resources, as the
    // desktop's settings daemon sets it where X11 programs scale
    // themselves; on KWin with its Xwayland at that scale (Plasma's
    // "Apply scaling themselves").
    bool xftDpi = false;
    // mutter's fractional-scaling layout (scale-monitor-framebuffer), and
    // on top of it its native Xwayland scaling (mutter 47 and later).
    bool framebuffer = false;
    bool nativeXwayland = false;
    // Outputs side by side, 1024x768 logical pixels each (weston, mutter),
    // the first on the left; the second's scale where it differs from
    // `scale`, else 0. KWin's nested outputs all have one size in device
    // pixels, each its own scale.
    int outputs = 1;
    int secondScale = 0;
};

// Where an output shows on the outer screen, device pixels.
struct OutputArea {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

// The outer Xvfb is this much wider and taller than its outputs: room for
// the pointer off them.
inline constexpr int compositorOuterMargin = 64;
std::string compositorName(CompositorKind kind);
// The programs `kind` needs that are not installed, space-separated; empty
// when all are.
std::string compositorMissing(CompositorKind kind);
// The command that installs every compositor the tests run.
inline constexpr char compositorInstall[] = "scripts/install-deps test desktops";

// The installed compositor's major version (mutter 48, KWin 6), 0 if unknown.
int compositorMajorVersion(CompositorKind kind);

class Compositor {
  public:
    static std::unique_ptr<Compositor> start(CompositorKind kind, std::string* whyNot,
                                             const CompositorScale& scale = {});
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The Xvfb it draws in, the outputs side by side from its top-left
    // corner.
    const std::string& outerDisplay() const
    {
        return outer_->display();
    }
    // Each output's place there, left to right.
    const std::vector<OutputArea>& outputs() const
    {
        return outputs_;
    }
    // Its Xwayland, ":N"; XAUTHORITY is set for this process and its children.
    const std::string& display() const
    {
        return display_;
    }
    // What a client of this desktop has in its environment.
    std::vector<std::string> clientEnvironment() const;
    // Whether X windows stay where the compositor shows them; weston 10's
    // window manager leaves them where they were created (weston 14 moves
    // them; on both the tests find them by their picture).
    bool keepsXPositions() const
    {
        return kind_ != CompositorKind::weston;
    }
    // Whether the pointer shows in the output's picture: KWin, nested
    // here, shows none.
    bool drawsPointer() const
    {
        return kind_ != CompositorKind::kwin;
    }
    // Pixels of title bar above a window where _NET_FRAME_EXTENTS does not
    // say it, 0 where it does: weston 10 sets none, weston 14 counts its
    // frame's 32-pixel shadow in; its theme's title bar is 27 pixels.
    int themeTitleBar() const
    {
        return kind_ == CompositorKind::weston ? 27 : 0;
    }
    // Whether `output`, its output before any window, shows the desktop as
    // it stays: weston's is black until its shell has painted the
    // background below its panel; KWin, without Plasma's shell here,
    // leaves it black.
    bool desktopDrawn(const Image& output) const;
    bool running()
    {
        return process_->running();
    }
    // Its own output so far, for failure messages.
    std::string log() const
    {
        return process_->out() + process_->err();
    }

  private:
    Compositor() = default;
    bool waitForXwayland(const std::vector<std::string>& before, std::string* whyNot);
    // The outputs' host windows, all opened at the outer screen's origin,
    // put where outputs_ says, as the compositor lays them out.
    bool placeOutputs(std::string* whyNot);
    CompositorKind kind_ = CompositorKind::weston;
    std::unique_ptr<XServer> outer_;
    std::unique_ptr<TempDir> home_; // HOME and XDG_RUNTIME_DIR, in the private /tmp
    std::string socket_ = "wayland-test";
    std::string display_;
    std::vector<OutputArea> outputs_;
    std::unique_ptr<Process> process_;
};

// Run first thing in main(): re-executes this program inside a private
// mount, network and PID namespace (unshare), with a tmpfs of its own on
// /tmp, and returns there. When the program ends the kernel ends everything
// it started. Returns false, with the reason, when that cannot be done.
bool enterPrivateNamespace(int argc, char** argv, std::string* whyNot);

// Ends and reaps every process of the namespace but this one.
void endOtherProcesses();
