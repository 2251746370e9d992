// tintwell --pick as a script runs it on a Wayland compositor (a private headless sway with the
// real desktop portal): a real process, the session's pointer, its standard output and exit
// status, and the session's keyboard.

#include "support/waylandsession.h"

#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace tintwell::testing;
using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kMarkerColour = 0xFF1E8C5A; // red 30, green 140, blue 90
const QRect kMarkerPlace(300, 200, 40, 30);

} // namespace

class CommandLinePickWaylandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void click_printsThePixelUnderThePointer();
    void keys_data();
    void keys();

private:
    // Starts a pick with the marker on the desktop, and hides the marker once the overlay shows
    // the frozen desktop in its place.
    bool startPick(QProcess& pick, const QStringList& arguments);

    wayland::VirtualPointer m_pointer;
};

void CommandLinePickWaylandTest::initTestCase()
{
    const QString problem = wayland::sessionProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(m_pointer.start(), qPrintable(m_pointer.errors()));
}

bool CommandLinePickWaylandTest::startPick(QProcess& pick, const QStringList& arguments)
{
    // The compositor draws the pointer into its screenshots: it is kept off the marker.
    if (!m_pointer.move(kMarkerPlace.bottomRight() + QPoint(60, 60)))
        return false;
    wayland::Marker marker(u"tintwell-cli-marker"_s, kMarkerColour, kMarkerPlace.size());
    marker.show();
    if (!QTest::qWaitForWindowExposed(&marker))
        return false;
    // The compositor knows the window by its title a moment after it shows.
    if (!QTest::qWaitFor([&] { return wayland::windowRect(marker.windowTitle()).has_value(); }))
        return false;
    if (!wayland::swaymsg(u"[title=\"tintwell-cli-marker\"] move absolute position %1 %2"_s.arg(kMarkerPlace.x())
                              .arg(kMarkerPlace.y())))
        return false;
    if (!QTest::qWaitFor([&] { return wayland::windowRect(marker.windowTitle()) == kMarkerPlace; }))
        return false;
    if (!QTest::qWaitFor([] { return wayland::screenPixel(kMarkerPlace.center()) == kMarkerColour; }))
        return false;
    pick.start(QStringLiteral(TINTWELL_APP), QStringList{u"--pick"_s} + arguments);
    if (!pick.waitForStarted())
        return false;
    // Once the overlay covers the output, the picture taken before it shows the marker on the
    // screen even after the marker has gone.
    const bool covered = QTest::qWaitFor(
        [&] {
            const std::vector<QJsonObject> shown = wayland::windows();
            return std::any_of(shown.begin(), shown.end(), [](const QJsonObject& window) {
                return window.value(u"fullscreen_mode"_s).toInt() != 0;
            });
        },
        20'000);
    marker.hide();
    return covered && QTest::qWaitFor([] { return wayland::screenPixel(kMarkerPlace.center()) == kMarkerColour; });
}

void CommandLinePickWaylandTest::click_printsThePixelUnderThePointer()
{
    QProcess pick;
    QVERIFY(startPick(pick, {u"--format"_s, u"rgb"_s}));
    QVERIFY(m_pointer.move(kMarkerPlace.center() + QPoint(1, 0)));
    QVERIFY(m_pointer.clickAt(kMarkerPlace.center()));
    QTRY_VERIFY_WITH_TIMEOUT(pick.state() == QProcess::NotRunning, 20'000);
    QCOMPARE(pick.exitStatus(), QProcess::NormalExit);
    QVERIFY2(pick.exitCode() == 0, pick.readAllStandardError().constData());
    QCOMPARE(pick.readAllStandardOutput(), QByteArray("rgb(30, 140, 90)\n"));
}

void CommandLinePickWaylandTest::keys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("printed");
    // The pointer rests one pixel right of the marker; two steps left bring the aim onto its edge.
    QTest::newRow("escape") << QStringList{u"Escape"_s} << 1 << QByteArray();
    QTest::newRow("arrows then enter") << QStringList{u"Left"_s, u"Left"_s, u"Return"_s} << 0
                                       << QByteArray("rgb(30, 140, 90)\n");
    const QRgb desktop = wayland::backgroundColour();
    QTest::newRow("space takes the pixel under the pointer")
        << QStringList{u"space"_s} << 0
        << u"rgb(%1, %2, %3)\n"_s.arg(qRed(desktop)).arg(qGreen(desktop)).arg(qBlue(desktop)).toUtf8();
}

void CommandLinePickWaylandTest::keys()
{
    QFETCH(QStringList, keys);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, printed);
    QProcess pick;
    QVERIFY(startPick(pick, {u"--format"_s, u"rgb"_s}));
    QVERIFY(m_pointer.move(QPoint(kMarkerPlace.right() + 2, kMarkerPlace.center().y())));
    QVERIFY(wayland::typeKeys(keys));
    QTRY_VERIFY_WITH_TIMEOUT(pick.state() == QProcess::NotRunning, 20'000);
    QCOMPARE(pick.exitStatus(), QProcess::NormalExit);
    QVERIFY2(pick.exitCode() == exitCode, pick.readAllStandardError().constData());
    QCOMPARE(pick.readAllStandardOutput(), printed);
}

QTEST_MAIN(CommandLinePickWaylandTest)
#include "test_commandlinepick_wayland.moc"
