// The parts of a portal capture that need no portal: when the portal is used, where it answers,
// how its picture is laid over the desktop, what the person is told, and a session without a bus.

#include "mainwindow/texts.h"
#include "screenpick/portalscreenshot.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace tintwell;
using namespace Qt::StringLiterals;

// Checks the capture's decisions as plain functions fed from data rows, then the wording of the
// failures, and finally two captures that must end with a reason and no picture. The last test
// alone changes the process environment: it redirects the session bus address, which works only
// while nothing in the process has opened that bus. A test added before it must therefore leave
// the session bus untouched.
Q_DECLARE_METATYPE(tintwell::CaptureFailure)

class PortalScreenshotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void usesPortal_onWaylandOrWhenForced_data();
    void usesPortal_onWaylandOrWhenForced();
    void requestPath_isTheUniqueNameWithoutColonAndDots_data();
    void requestPath_isTheUniqueNameWithoutColonAndDots();
    void pictureRatio_coversTheDesktopOnBothSides_data();
    void pictureRatio_coversTheDesktopOnBothSides();
    void failureTexts_areDistinctAndBilingual();
    void emptyDesktop_asksNoPortal();
    // Qt Test runs the slots in the order they are declared, so the changed bus address, which is
    // not restored, affects no other test while this one stays last.
    void noSessionBus_isAMissingPortal();
};

// The forced value wins over the platform, but only when it is exactly "portal", case included.
// Otherwise the platform name decides: "wayland-egl" counts as Wayland, while "xwayland" does not,
// so a plain search for the word would be wrong.
void PortalScreenshotTest::usesPortal_onWaylandOrWhenForced_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("forced");
    QTest::addColumn<bool>("portal");
    QTest::newRow("X11") << u"xcb"_s << QString() << false;
    QTest::newRow("Wayland") << u"wayland"_s << QString() << true;
    QTest::newRow("Wayland with EGL") << u"wayland-egl"_s << QString() << true;
    QTest::newRow("offscreen") << u"offscreen"_s << QString() << false;
    QTest::newRow("X11 forced") << u"xcb"_s << u"portal"_s << true;
    QTest::newRow("offscreen forced") << u"offscreen"_s << u"portal"_s << true;
    QTest::newRow("other value") << u"xcb"_s << u"Portal"_s << false;
    QTest::newRow("empty value") << u"xcb"_s << QString() << false;
    QTest::newRow("name only contains it") << u"xwayland"_s << QString() << false;
}

void PortalScreenshotTest::usesPortal_onWaylandOrWhenForced()
{
    QFETCH(QString, platform);
    QFETCH(QString, forced);
    QFETCH(bool, portal);
    QCOMPARE(usesPortal(platform, forced), portal);
}

// An element of a D-Bus object path may hold only letters, digits and underscores, so the colon is
// dropped and each dot becomes an underscore: ":12.3.4" gives "12_3_4". The request's token
// follows as the last element.
void PortalScreenshotTest::requestPath_isTheUniqueNameWithoutColonAndDots_data()
{
    QTest::addColumn<QString>("uniqueName");
    QTest::addColumn<QString>("path");
    QTest::newRow("usual") << u":1.42"_s << u"/org/freedesktop/portal/desktop/request/1_42/tok_1"_s;
    QTest::newRow("long") << u":1.1234"_s << u"/org/freedesktop/portal/desktop/request/1_1234/tok_1"_s;
    QTest::newRow("more parts") << u":12.3.4"_s << u"/org/freedesktop/portal/desktop/request/12_3_4/tok_1"_s;
}

void PortalScreenshotTest::requestPath_isTheUniqueNameWithoutColonAndDots()
{
    QFETCH(QString, uniqueName);
    QFETCH(QString, path);
    QCOMPARE(requestPath(uniqueName, u"tok_1"_s), path);
}

// The ratio is picture pixels per desktop unit, and the smaller of the two sides' quotients is
// expected. For 1600x1500 over 800x600 these are 2 and 2.5: at 2 the picture spans 800x750 and
// covers the desktop, while at 2.5 it would be only 640 wide.
void PortalScreenshotTest::pictureRatio_coversTheDesktopOnBothSides_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("same size") << QSize(800, 600) << QSize(800, 600) << qreal(1);
    QTest::newRow("twice") << QSize(1600, 1200) << QSize(800, 600) << qreal(2);
    QTest::newRow("one and a half") << QSize(1200, 900) << QSize(800, 600) << qreal(1.5);
    QTest::newRow("wider") << QSize(1000, 600) << QSize(800, 600) << qreal(1);
    QTest::newRow("taller") << QSize(1600, 1500) << QSize(800, 600) << qreal(2);
    QTest::newRow("smaller") << QSize(400, 300) << QSize(800, 600) << qreal(0.5);
    // The height decides here: 1199 / 600 is just under 2, which leaves the width slightly over
    // 800 instead of leaving a row uncovered.
    QTest::newRow("one row short") << QSize(1600, 1199) << QSize(800, 600) << qreal(1199) / 600;
    QTest::newRow("empty image") << QSize(0, 600) << QSize(800, 600) << qreal(0);
    QTest::newRow("empty desktop") << QSize(800, 600) << QSize(800, 0) << qreal(0);
}

void PortalScreenshotTest::pictureRatio_coversTheDesktopOnBothSides()
{
    QFETCH(QSize, image);
    QFETCH(QSize, desktop);
    QFETCH(qreal, ratio);
    const qreal got = portalPictureRatio(image, desktop);
    QCOMPARE(got, ratio);
    // Rows with an empty side expect 0, which cannot serve as a divisor below.
    if (got > 0) {
        // Covered on both sides, and exactly on at least one.
        QVERIFY(image.width() / got >= desktop.width() - 1e-9);
        // The small slack absorbs floating-point rounding, since dividing by a rounded ratio can
        // land a hair under the exact side.
        QVERIFY(image.height() / got >= desktop.height() - 1e-9);
        QVERIFY(qFuzzyCompare(image.width() / got, qreal(desktop.width()))
                || qFuzzyCompare(image.height() / got, qreal(desktop.height())));
    }
}

void PortalScreenshotTest::failureTexts_areDistinctAndBilingual()
{
    // These two outcomes have an empty text, so there is nothing to tell the person.
    QVERIFY(texts::captureFailed(CaptureFailure::None).isEmpty());
    QVERIFY(texts::captureFailed(CaptureFailure::Abandoned).isEmpty());
    std::set<QString> told;
    for (CaptureFailure failure :
         {CaptureFailure::ScreenUnreadable, CaptureFailure::PortalMissing, CaptureFailure::PortalRefused,
          CaptureFailure::TimedOut, CaptureFailure::Unreadable}) {
        const QString text = texts::captureFailed(failure);
        QVERIFY2(text.startsWith(u"无法截取屏幕"_s), qPrintable(text));
        QVERIFY2(text.contains(u" (The "_s) && text.endsWith(u".)"_s), qPrintable(text));
        told.insert(text);
    }
    // The set drops duplicates, so a size of five proves that no two reasons share a text. A
    // reason added to the list above raises this number too.
    QCOMPARE(told.size(), std::size_t(5));
    QVERIFY(texts::captureFailed(CaptureFailure::PortalMissing).contains(u"xdg-desktop-portal"_s));
}

void PortalScreenshotTest::emptyDesktop_asksNoPortal()
{
    // One rectangle has no size at all, the other has a width but no height; either counts as
    // empty and has to give NoScreen.
    for (const QRect desktop : {QRect(), QRect(0, 0, 800, 0)}) {
        const Capture capture = capturePortalDesktop(desktop);
        QVERIFY(!capture.picture);
        QCOMPARE(capture.failure, CaptureFailure::NoScreen);
    }
}

void PortalScreenshotTest::noSessionBus_isAMissingPortal()
{
    // The session bus is opened on first use, so pointing it at nothing here is in time.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The folder is newly made and holds no such socket, so connecting fails at once, whatever bus
    // the machine runs.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(folder.filePath(u"no-bus"_s)));

    const PortalShot shot = takePortalScreenshot(kPortalTimeout);
    QVERIFY(shot.image.isNull());
    QCOMPARE(shot.failure, CaptureFailure::PortalMissing);
    QVERIFY(!shot.abandoned);

    // The desktop has an area this time, so NoScreen does not apply and the reason from the
    // screenshot step has to come through unchanged.
    const Capture capture = capturePortalDesktop(QRect(0, 0, 800, 600));
    QVERIFY(!capture.picture);
    QCOMPARE(capture.failure, CaptureFailure::PortalMissing);
}

QTEST_MAIN(PortalScreenshotTest)
#include "test_portalscreenshot.moc"
