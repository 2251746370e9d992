#pragma once

// One way to read the whole desktop, whatever the window system: the program's own read on X11
// (shared memory with the server), or the compositor asked in one of its ways (the wlroots screen
// copy, KWin's ScreenShot2, GNOME's screen cast, the desktop portal's Screenshot). A capture is
// started and its outcome handed back later, so that nothing waits for a compositor on the GUI
// thread: the reads that wait run on a thread of their own.

#include "screenpick/screenapi.h"

#include <QString>

#include <functional>
#include <memory>

namespace tintwell {

/// Receives the outcome of a capture: a picture, or why there is none.
using CaptureDone = std::function<void(Capture)>;

class CaptureBackend
{
public:
    virtual ~CaptureBackend() = default;

    /// A short name of the way the desktop is read ("x11", "wlroots", "kwin", "screencast",
    /// "portal", or two joined by "|" where the second serves when the first cannot).
    virtual QString name() const = 0;

    /// Starts a capture of the whole desktop; done is called once, on the calling thread, with
    /// the outcome: before this returns where the read is quick (X11), otherwise from the event
    /// loop once the answer is in. A capture with no picture and no reason (CaptureFailure::None)
    /// means that this way is not offered here. A capture under way is given up first.
    virtual void capture(CaptureDone done) = 0;

    /// Gives up a capture under way: its done is not called. Returns once nothing of it runs.
    virtual void cancel() = 0;

    /// Blocks until a capture under way is over and calls its done, without running the event
    /// loop; nothing when none is under way.
    virtual void finish() = 0;

    /// True while a capture is under way.
    virtual bool isBusy() const = 0;

    /// True where every capture calls its done before capture returns (the program's own read).
    virtual bool readsAtOnce() const = 0;
};

/// The way this session's desktop is read, chosen from the platform and the environment as they
/// are now: the program's own read unless the compositor must be asked (Wayland, Xwayland, or
/// TINTWELL_SCREEN_CAPTURE=portal). Asked, the compositor's outputs are read directly where it
/// offers the wlroots screen copy (not when the portal is forced); otherwise KWin pictures its
/// workspace where it offers that, falling back to the portal's Screenshot when KWin refuses or
/// is missing; otherwise GNOME's screen cast (on GNOME, where the portal offers it), falling back
/// to the Screenshot where the cast is missing; and the portal's Screenshot everywhere else.
std::unique_ptr<CaptureBackend> makeCaptureBackend();

} // namespace tintwell
