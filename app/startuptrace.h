#pragma once

// The start-up trace: with TINTWELL_STARTUP_TRACE=1 in the environment the program writes to
// standard error when its first window is mapped and when its first painting is done, so that
// the start-up benchmark can time them from the outside. The times are the steady clock's
// nanoseconds (CLOCK_MONOTONIC on Linux), comparable with the clock of the process that started
// the program. Without the variable nothing is installed.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace tintwell {

class StartupTrace : public QObject
{
public:
    /// Installs the trace on the application when TINTWELL_STARTUP_TRACE is 1; the application
    /// owns it.
    static void installIfAsked(QCoreApplication& app)
    {
        if (qEnvironmentVariable("TINTWELL_STARTUP_TRACE") == QLatin1String("1"))
            app.installEventFilter(new StartupTrace(&app));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_mapped && event->type() == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow*>(watched)->isExposed()) {
            m_mapped = true;
            write("mapped");
        } else if (m_mapped && !m_painting && event->type() == QEvent::Paint) {
            // The first painting pass runs to the end, flush included, before a queued call.
            m_painting = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    write("painted");
                    QCoreApplication::instance()->removeEventFilter(this);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit StartupTrace(QObject* parent) : QObject(parent) {}

    static void write(const char* what)
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(stderr, "startup-trace %s %lld\n", what,
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stderr);
    }

    bool m_mapped = false;
    bool m_painting = false;
};

} // namespace tintwell
