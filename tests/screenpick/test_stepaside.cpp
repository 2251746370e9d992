// Where the window that asked for a pick steps aside to when the pointer reaches it: the place on
// its monitor farthest from the pointer, the window whole on the monitor.

#include "screenpick/stepaside.h"

#include <QTest>

using namespace tintwell;

class StepAsideTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeClearOf_isTheFarthestPlaceWithTheWindowWhole_data();
    void placeClearOf_isTheFarthestPlaceWithTheWindowWhole();
};

void StepAsideTest::placeClearOf_isTheFarthestPlaceWithTheWindowWhole_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("place");
    const QRect screen(0, 0, 1920, 1080);
    const QRect window(660, 340, 600, 400);
    // A 600 x 400 window on 1920 x 1080 fits with its top-left from (0, 0) to (1320, 680).
    QTest::newRow("pointer top left: bottom right") << QPoint(700, 360) << window << screen << QPoint(1320, 680);
    QTest::newRow("pointer bottom right: top left") << QPoint(1250, 730) << window << screen << QPoint(0, 0);
    QTest::newRow("pointer top right: bottom left") << QPoint(1250, 350) << window << screen << QPoint(0, 680);
    QTest::newRow("pointer bottom left: top right") << QPoint(670, 730) << window << screen << QPoint(1320, 0);
    // From the middle the left corners lie one pixel farther than the right ones.
    QTest::newRow("pointer in the middle: top left") << QPoint(960, 540) << window << screen << QPoint(0, 0);
    QTest::newRow("pointer at the bottom middle: top left") << QPoint(960, 1000) << window << screen << QPoint(0, 0);
    // A panel along the top: the window stays below it.
    QTest::newRow("below a panel") << QPoint(1800, 1000) << QRect(1200, 600, 600, 400) << QRect(0, 30, 1920, 1050)
                                   << QPoint(0, 30);
    QTest::newRow("second monitor") << QPoint(2000, 100) << QRect(1950, 50, 600, 400) << QRect(1920, 0, 1280, 1024)
                                    << QPoint(2600, 624);
    // A window wider than the monitor keeps its left edge on the monitor's.
    QTest::newRow("wider than the monitor") << QPoint(960, 100) << QRect(0, 0, 2000, 400) << screen << QPoint(0, 680);
    QTest::newRow("larger than the monitor") << QPoint(960, 540) << QRect(0, 0, 2000, 1200) << screen << QPoint(0, 0);
}

void StepAsideTest::placeClearOf_isTheFarthestPlaceWithTheWindowWhole()
{
    QFETCH(QPoint, pointer);
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, place);
    const QPoint found = placeClearOf(pointer, frame, area);
    QCOMPARE(found, place);
    const QRect placed(found, frame.size());
    if (frame.width() <= area.width() && frame.height() <= area.height()) {
        QVERIFY(area.contains(placed));
        QVERIFY(!placed.contains(pointer));
    }
}

QTEST_MAIN(StepAsideTest)
#include "test_stepaside.moc"
