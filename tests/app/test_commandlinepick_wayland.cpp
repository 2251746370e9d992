// tintwell --pick as a script runs it on a Wayland compositor (a private headless sway with the
// real desktop portal): a real process, the session's pointer, its standard output and exit
// status, and the session's keyboard and wheel.

#include "support/roundedmean.h"
#include "support/waylandsession.h"

#include "state/picksettings.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace tintwell;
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
    const auto printedAs = [](QRgb colour) {
        return u"rgb(%1, %2, %3)\n"_s.arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour)).toUtf8();
    };
    QTest::newRow("space takes the pixel under the pointer") << QStringList{u"space"_s} << 0 << printedAs(desktop);
    // The square of the aim and the pixels around it: the rounded mean of the marker's pixels and
    // the desktop's in it.
    const auto meanAround = [desktop](QPoint aim, int sample) {
        return roundedMean(sampledSquare(aim, sample, QRect(0, 0, 1 << 16, 1 << 16)),
                           [desktop](QPoint pixel) { return kMarkerPlace.contains(pixel) ? kMarkerColour : desktop; });
    };
    const QPoint aim(kMarkerPlace.right(), kMarkerPlace.center().y());
    QTest::newRow("] on the marker's edge: 3 across it")
        << QStringList{u"Left"_s, u"Left"_s, u"bracketright"_s, u"Return"_s} << 0 << printedAs(meanAround(aim, 3));
    QTest::newRow("] ] [ : 3 across it") << QStringList{u"Left"_s,         u"Left"_s,        u"bracketright"_s,
                                                        u"bracketright"_s, u"bracketleft"_s, u"Return"_s}
                                         << 0 << printedAs(meanAround(aim, 3));
    QTest::newRow("] four times: 9 across it")
        << QStringList{u"Left"_s,         u"Left"_s,         u"bracketright"_s, u"bracketright"_s,
                       u"bracketright"_s, u"bracketright"_s, u"Return"_s}
        << 0 << printedAs(meanAround(aim, 9));
    // Wheel notches (negative away from the person) zoom the magnifier and take nothing.
    QTest::newRow("wheel, then Enter") << QStringList{u"wheel -1"_s, u"wheel -1"_s, u"Return"_s} << 0
                                       << printedAs(desktop);
    QTest::newRow("wheel, then Escape") << QStringList{u"wheel -1"_s, u"Escape"_s} << 1 << QByteArray();
}

void CommandLinePickWaylandTest::keys()
{
    QFETCH(QStringList, keys);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, printed);
    // Each pick starts at the default zoom.
    QFile::remove(pickSettingsPath());
    QProcess pick;
    QVERIFY(startPick(pick, {u"--format"_s, u"rgb"_s}));
    QVERIFY(m_pointer.move(QPoint(kMarkerPlace.right() + 2, kMarkerPlace.center().y())));
    int notches = 0;
    for (const QString& key : keys) {
        if (key.startsWith(u"wheel "_s)) {
            QVERIFY(m_pointer.wheel(key.mid(6).toInt()));
            notches -= key.mid(6).toInt();
        } else {
            QVERIFY(wayland::typeKeys({key}));
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(pick.state() == QProcess::NotRunning, 20'000);
    QCOMPARE(pick.exitStatus(), QProcess::NormalExit);
    QVERIFY2(pick.exitCode() == exitCode, pick.readAllStandardError().constData());
    QCOMPARE(pick.readAllStandardOutput(), printed);
    // The zoom the wheel chose is kept for the next pick, in the window or here: each notch away
    // from the person one level up from 8.
    const int zooms[] = {4, 6, 8, 12, 16, 24, 32};
    QCOMPARE(readMagnifierZoom(), notches == 0 ? std::optional<int>() : std::optional<int>(zooms[2 + notches]));
}

QTEST_MAIN(CommandLinePickWaylandTest)
#include "test_commandlinepick_wayland.moc"
