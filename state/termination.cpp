#include "state/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tintwell {

namespace {

volatile std::sig_atomic_t g_requested = 0;
int g_wakeWrite = -1;

extern "C" void onTermination(int)
{
    // Only what is safe in a signal handler: a flag and one byte into a non-blocking pipe.
    g_requested = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wakeWrite, &byte, 1);
    errno = saved;
}

} // namespace

bool quitOnTermination()
{
    static bool installed = false;
    if (installed)
        return true;
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_wakeWrite = pipeEnds[1];
    auto* wake = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, app);
    QObject::connect(wake, &QSocketNotifier::activated, app, [readEnd = pipeEnds[0]] {
        char drained[64];
        while (::read(readEnd, drained, sizeof drained) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on after the handler rather than failing half-way.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    installed = true;
    return true;
}

bool terminationRequested() { return g_requested != 0; }

} // namespace tintwell
