/*
 * Sets up the process the cases run in and owns the one window they share. runBenchmarks takes the
 * flags, fixes the environment and only then creates the application, since Qt picks its platform
 * while that is constructed. Cases get the window from sharedWindow, which needs the application
 * alive.
 */
#include "bench/benchsupport.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "mainwindow/identity.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tintwell::bench {

namespace {

std::unique_ptr<frmColorPicker>& windowSlot()
{
    static std::unique_ptr<frmColorPicker> window;
    return window;
}

} // namespace

int runBenchmarks(int argc, char** argv, Display display)
{
    // Initialize removes the flags it knows from argv, so whatever is left over is a mistyped
    // argument and ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    if (display == Display::Offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "This benchmark needs an X server: run it under xvfb-run.\n");
        return 1;
    } else
        qputenv("QT_QPA_PLATFORM", "xcb");

    // Declared outside the application's block, so the folder outlives everything that may still
    // write to it.
    QTemporaryDir privateDir(QDir::tempPath() + QStringLiteral("/tintwell-bench-XXXXXX"));
    if (!privateDir.isValid()) {
        std::fprintf(stderr, "Cannot create a private folder for settings.\n");
        return 1;
    }
    QDir(privateDir.path()).mkpath(QStringLiteral("config"));
    QDir(privateDir.path()).mkpath(QStringLiteral("tmp"));
    qputenv("XDG_CONFIG_HOME", privateDir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("TMPDIR", privateDir.filePath(QStringLiteral("tmp")).toLocal8Bit());

    {
        QApplication app(argc, argv);
        nameApplication();
        benchmark::RunSpecifiedBenchmarks();
        // The slot is a static and would otherwise keep the window until after main, when no
        // QApplication exists.
        windowSlot().reset();
        drainEvents();
    }
    benchmark::Shutdown();
    return 0;
}

frmColorPicker& sharedWindow()
{
    std::unique_ptr<frmColorPicker>& window = windowSlot();
    if (!window) {
        window = std::make_unique<frmColorPicker>();
        window->chooseColor = [](const QColor&, QWidget*) -> std::optional<QColor> { return std::nullopt; };
        window->showInformation = [](const QString&, const QString&) {};
        window->writeClipboard = [](const QString&) { return true; };
        drainEvents();
    }
    return *window;
}

void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    // Outside an event loop Qt keeps deleteLater's objects for good; the loop of a running
    // program would delete them here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "Benchmark precondition failed: %s\n", what);
    // Status 2 tells a failed precondition from the set-up failures, which return 1.
    std::exit(2);
}

bool hasWebName(const frmColorPicker& window, int colour)
{
    const auto& data = window.state().webColours();
    // Item 0 is skipped, so a colour found only there counts as unnamed; the list must not be
    // empty.
    return std::find(data.begin() + 1, data.end(), colour) != data.end();
}

} // namespace tintwell::bench
