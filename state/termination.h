#pragma once

// Ending the program on a request from outside (SIGTERM, SIGINT, SIGHUP) without cutting a store
// of the memory slots in half. The signal only raises a flag and wakes the event loop through a
// pipe; a store under way sees the flag, gives up its new file and keeps the old one, and the event
// loop then quits as it would after the window's close.

namespace tintwell {

/// Installs the handlers once for the process; later calls do nothing. Needs a QCoreApplication,
/// whose event loop the request ends with quit(). Returns false when the pipe or a handler could
/// not be set up, the signals then ending the program as before.
bool quitOnTermination();

/// True once a termination request has arrived. Safe to call from anywhere, at any time.
bool terminationRequested();

} // namespace tintwell
