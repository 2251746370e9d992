// A pick through the real pick button with the desktop taken from the desktop portal, against a
// stand-in portal on a session bus of the test's own: the overlay holds the portal's pixels, a
// press takes them, the portal's file goes; a portal that refuses, is missing, stays silent or
// answers with no usable picture ends the pick as a failed capture and is explained once.
//
// The program runs itself again under dbus-run-session with a bus configuration that can start
// nothing, so no portal of the machine can answer in place of the stand-in.

#include "portalpicture.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "mainwindow/texts.h"
#include "screenpick/frmscreen.h"
#include "screenpick/portalscreenshot.h"
#include "screenpick/screenapi.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tintwell;
using namespace tintwell::testing;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(tintwell::CaptureFailure)

namespace {

constexpr char kPrivateBusMark[] = "TINTWELL_TEST_PRIVATE_BUS";
constexpr std::chrono::milliseconds kShortWait{300};

// The stand-in portal, run for one test and ended with it.
class FakePortal
{
public:
    ~FakePortal() { stop(); }

    bool start(const QString& mode, const QString& folder, QSize size)
    {
        m_process.start(QStringLiteral(TINTWELL_FAKE_PORTAL),
                        {mode, folder, QString::number(size.width()), QString::number(size.height())});
        return m_process.waitForStarted() && nextLine() == u"ready"_s;
    }

    // The next line it printed, waiting for it where it has not come yet.
    QString nextLine()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return {};
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    // Its standard input closing ends it.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

struct Told
{
    QString text;
    int pointer; // the application's pointer at the time
};

// Overlays on the screen; one that is kept hidden for the next pick does not count.
int overlayWindows()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<frmScreen*>(widget) != nullptr && widget->isVisible();
    return count;
}

std::vector<QMessageBox*> visibleMessageBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

void finishDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class PortalPickTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pick_showsThePortalsPictureAndThePressTakesIt_data();
    void pick_showsThePortalsPictureAndThePressTakesIt();
    void failedPortal_endsThePickAsAFailedCaptureAndSaysWhy_data();
    void failedPortal_endsThePickAsAFailedCaptureAndSaysWhy();
    void laterFailureForAnotherReason_isToldWithItsOwnReason();

private:
    void expectFailedPick();

    QRect m_desktop;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FakePortal> m_portal;
    std::unique_ptr<frmColorPicker> m_window;
    std::vector<Told> m_told;
};

void PortalPickTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"offscreen"_s);
    QVERIFY(qEnvironmentVariableIsSet(kPrivateBusMark));
    QVERIFY(portalCaptureWanted());
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
    QVERIFY(!bus.interface()->isServiceRegistered(u"org.freedesktop.portal.Desktop"_s).value());
    m_desktop = desktopRect();
    QVERIFY(!m_desktop.isEmpty());
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), qreal(1));
}

void PortalPickTest::init()
{
    m_told.clear();
    setPortalTimeout(kPortalTimeout);
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_portal = std::make_unique<FakePortal>();
    m_window = std::make_unique<frmColorPicker>();
    connect(m_window.get(), &frmColorPicker::noticeShown, this, [this](const QString& text) {
        m_told.push_back({text, Screen::MousePointer()});
    });
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void PortalPickTest::cleanup()
{
    for (QMessageBox* box : visibleMessageBoxes())
        box->close();
    m_window.reset();
    finishDeferredDeletes();
    m_portal.reset();
    m_folder.reset();
    setPortalTimeout(kPortalTimeout);
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
    QCOMPARE(overlayWindows(), 0);
}

// The click ended as a failed capture does: no overlay, the button and the pointer as before.
void PortalPickTest::expectFailedPick()
{
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(overlayWindows(), 0);
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
}

void PortalPickTest::pick_showsThePortalsPictureAndThePressTakesIt_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("scale");
    QTest::newRow("answer after the handle") << u"succeed"_s << 1;
    QTest::newRow("answer before the handle") << u"early"_s << 1;
    QTest::newRow("handle of the portal's own") << u"otherhandle"_s << 1;
    QTest::newRow("twice the desktop's pixels") << u"succeed"_s << 2;
    QTest::newRow("three times the desktop's pixels") << u"succeed"_s << 3;
}

void PortalPickTest::pick_showsThePortalsPictureAndThePressTakesIt()
{
    QFETCH(QString, mode);
    QFETCH(int, scale);
    const QSize pictureSize = m_desktop.size() * scale;
    QVERIFY(m_portal->start(mode, m_folder->path(), pictureSize));

    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    // The portal's answer is awaited with the event loop running; the overlay shows once it is in.
    QTRY_VERIFY(WindowProbe::shownOverlay(*m_window));
    QPointer<frmScreen> overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    QVERIFY(overlay->isVisible());
    QVERIFY(!WindowProbe::btPick(*m_window)->isEnabled());
    QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
    QVERIFY(m_told.empty());
    QCOMPARE(overlay->geometry(), m_desktop);

    // The portal's picture, pixel for pixel, covering the desktop.
    const QImage& snapshot = overlay->Picture1->Picture()->bitmap();
    QCOMPARE(snapshot.size(), pictureSize);
    QCOMPARE(snapshot.devicePixelRatio(), qreal(scale));
    QImage expected = quarterPicture(pictureSize);
    expected.setDevicePixelRatio(scale);
    QCOMPARE(snapshot.convertToFormat(QImage::Format_RGB32), expected);
    QCOMPARE(snapshot.deviceIndependentSize(), QSizeF(m_desktop.size()));

    // The file the portal wrote for the request is gone.
    const QString written = m_portal->nextLine();
    QVERIFY2(written.startsWith(u"wrote "_s), qPrintable(written));
    QVERIFY(!QFileInfo::exists(written.mid(6)));
    QVERIFY(QDir(m_folder->path()).isEmpty());

    // Every quarter previews its colour; the corner pixels are where they were (read directly: a
    // simulated move to the window's corner is taken as a move to its centre).
    QWindow* window = overlay->windowHandle();
    const int w = m_desktop.width();
    const int h = m_desktop.height();
    const std::pair<QPoint, QRgb> places[] = {
        {{w / 4, h / 4}, kTopLeftQuarter},
        {{3 * w / 4, h / 4}, kTopRightQuarter},
        {{w / 4, 3 * h / 4}, kBottomLeftQuarter},
        {{3 * w / 4, 3 * h / 4}, kBottomRightQuarter},
    };
    for (const auto& [at, colour] : places) {
        QTest::mouseMove(window, at);
        QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(colour));
    }
    QCOMPARE(overlay->Picture1->Point(0, 0), fromRgb(kFirstPixel));
    if (scale == 1)
        QCOMPARE(overlay->Picture1->Point((w - 1) * kTwipsPerPixel, (h - 1) * kTwipsPerPixel), fromRgb(kLastPixel));
    else
        QCOMPARE(overlay->Picture1->Point((w - 1) * kTwipsPerPixel, (h - 1) * kTwipsPerPixel),
                 fromRgb(kBottomRightQuarter));

    // The press takes the colour under it and ends the pick.
    const QPoint press(3 * w / 4 + 5, h / 4 + 7);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, press);
    QCOMPARE(m_window->state().committed(), fromRgb(kTopRightQuarter));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(kTopRightQuarter));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
    QVERIFY(overlay && !overlay->isVisible());
    QVERIFY(m_told.empty());

    // The next pick asks the portal again, for a new file, and removes that one too.
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QTRY_VERIFY(WindowProbe::shownOverlay(*m_window));
    const QString second = m_portal->nextLine();
    QVERIFY2(second.startsWith(u"wrote "_s) && second != written, qPrintable(second));
    QVERIFY(QDir(m_folder->path()).isEmpty());
}

void PortalPickTest::failedPortal_endsThePickAsAFailedCaptureAndSaysWhy_data()
{
    QTest::addColumn<QString>("mode"); // empty: no portal runs
    QTest::addColumn<bool>("shortWait");
    QTest::addColumn<CaptureFailure>("failure");
    QTest::addColumn<int>("written"); // files the portal writes for one request
    QTest::newRow("no portal") << QString() << false << CaptureFailure::PortalMissing << 0;
    QTest::newRow("refused") << u"refuse"_s << false << CaptureFailure::PortalRefused << 0;
    QTest::newRow("cancelled") << u"cancel"_s << false << CaptureFailure::PortalRefused << 0;
    QTest::newRow("call failed") << u"error"_s << false << CaptureFailure::PortalRefused << 0;
    QTest::newRow("silent") << u"silent"_s << true << CaptureFailure::TimedOut << 0;
    QTest::newRow("no local file") << u"remote"_s << false << CaptureFailure::Unreadable << 0;
    QTest::newRow("no picture in the file") << u"garbage"_s << false << CaptureFailure::Unreadable << 1;
    QTest::newRow("a link to a picture") << u"link"_s << false << CaptureFailure::Unreadable << 2;
    QTest::newRow("a named pipe") << u"fifo"_s << false << CaptureFailure::Unreadable << 1;
    QTest::newRow("a folder") << u"folder"_s << false << CaptureFailure::Unreadable << 1;
    QTest::newRow("a picture's file too large") << u"large"_s << false << CaptureFailure::Unreadable << 1;
}

void PortalPickTest::failedPortal_endsThePickAsAFailedCaptureAndSaysWhy()
{
    QFETCH(QString, mode);
    QFETCH(bool, shortWait);
    QFETCH(CaptureFailure, failure);
    QFETCH(int, written);
    if (!mode.isEmpty())
        QVERIFY(m_portal->start(mode, m_folder->path(), m_desktop.size()));
    if (shortWait)
        setPortalTimeout(kShortWait);

    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QTRY_COMPARE(m_told.size(), std::size_t(1));
    expectFailedPick();
    QCOMPARE(m_told.size(), std::size_t(1));
    QCOMPARE(m_told.front().text, texts::captureFailed(failure));
    QVERIFY(!m_told.front().text.isEmpty());
    // Told once the capture is over, in the window, without a box to close.
    QCOMPARE(m_told.front().pointer, Screen::kNormalPointer);
    QVERIFY(visibleMessageBoxes().empty());
    QVERIFY(!QApplication::activeModalWidget());
    // An answer that gives no picture leaves every file in place, the one it names and any file
    // behind a link.
    for (int i = 0; i < written; ++i) {
        const QString line = m_portal->nextLine();
        QVERIFY2(line.startsWith(u"wrote "_s), qPrintable(line));
        const QFileInfo file(line.mid(6));
        QVERIFY2(file.exists() || file.isSymLink(), qPrintable(line));
    }
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), written);

    // Each failed pick says why: the person who tries again sees the reason again.
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QTRY_COMPARE(m_told.size(), std::size_t(2));
    expectFailedPick();
    QCOMPARE(m_told.size(), std::size_t(2));
    QCOMPARE(m_told.back().text, texts::captureFailed(failure));
}

void PortalPickTest::laterFailureForAnotherReason_isToldWithItsOwnReason()
{
    QVERIFY(m_portal->start(u"refuse"_s, m_folder->path(), m_desktop.size()));
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QTRY_COMPARE(m_told.size(), std::size_t(1));
    expectFailedPick();
    m_portal->stop();
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QTRY_COMPARE(m_told.size(), std::size_t(2));
    expectFailedPick();
    QCOMPARE(m_told.size(), std::size_t(2));
    QCOMPARE(m_told.front().text, texts::captureFailed(CaptureFailure::PortalRefused));
    QCOMPARE(m_told.back().text, texts::captureFailed(CaptureFailure::PortalMissing));

    // A portal that comes back serves the next pick.
    QVERIFY(m_portal->start(u"succeed"_s, m_folder->path(), m_desktop.size()));
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QTRY_VERIFY(WindowProbe::shownOverlay(*m_window));
    QVERIFY(!WindowProbe::btPick(*m_window)->isEnabled());
}

// Runs the tests on a session bus of their own: the program starts itself again under
// dbus-run-session, which ends the bus when the tests end.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet(kPrivateBusMark)) {
        qputenv(kPrivateBusMark, "1");
        std::vector<char*> command{const_cast<char*>("dbus-run-session"), const_cast<char*>("--config-file"),
                                   const_cast<char*>(TINTWELL_PRIVATE_BUS_CONFIG), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i)
            command.push_back(argv[i]);
        command.push_back(nullptr);
        ::execvp(command.front(), command.data());
        std::perror("dbus-run-session");
        return 1;
    }
    qputenv("TINTWELL_SCREEN_CAPTURE", "portal");
    QApplication app(argc, argv);
    PortalPickTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_portalpick.moc"
