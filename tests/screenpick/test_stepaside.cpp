// Where the window that asked for a pick steps aside to when the pointer reaches it: the place on
// its monitor farthest from the pointer, the window whole on the monitor; another monitor where
// its own has no place clear of the pointer; none where no monitor has one.

#include "screenpick/stepaside.h"

#include <QTest>

#include <algorithm>
#include <optional>

using namespace tintwell;

class StepAsideTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeClearOf_isTheFarthestPlaceWithTheWindowWhole_data();
    void placeClearOf_isTheFarthestPlaceWithTheWindowWhole();
    void placeAside_isClearOfThePointerOnSomeMonitorOrNone_data();
    void placeAside_isClearOfThePointerOnSomeMonitorOrNone();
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

void StepAsideTest::placeAside_isClearOfThePointerOnSomeMonitorOrNone_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("others");
    QTest::addColumn<std::optional<QPoint>>("place");
    const QRect right(1920, 0, 1920, 1200);
    const QRect small(-1024, 0, 1024, 768);
    QTest::newRow("room on its own monitor") << QPoint(700, 360) << QRect(660, 340, 600, 400) << QList<QRect>{right}
                                             << std::optional<QPoint>(QPoint(1320, 680));
    // 1500 wide on 1920: wherever it stands on its monitor, the pointer in the middle is under it.
    const QRect wide(200, 0, 1500, 1000);
    QTest::newRow("too wide, alone") << QPoint(960, 540) << wide << QList<QRect>{} << std::optional<QPoint>();
    QTest::newRow("too wide, another monitor beside")
        << QPoint(960, 540) << wide << QList<QRect>{right} << std::optional<QPoint>(QPoint(2340, 0));
    // A monitor too small for the window is passed over for one that holds it.
    QTest::newRow("the first other too small")
        << QPoint(960, 540) << wide << QList<QRect>{small, right} << std::optional<QPoint>(QPoint(2340, 0));
    QTest::newRow("every other too small")
        << QPoint(960, 540) << wide << QList<QRect>{small} << std::optional<QPoint>();
    QTest::newRow("filling its monitor") << QPoint(1900, 1070) << QRect(0, 0, 1920, 1080) << QList<QRect>{right}
                                         << std::optional<QPoint>(QPoint(1920, 0));
}

void StepAsideTest::placeAside_isClearOfThePointerOnSomeMonitorOrNone()
{
    QFETCH(QPoint, pointer);
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, others);
    QFETCH(std::optional<QPoint>, place);
    const QRect area(0, 0, 1920, 1080);
    const std::optional<QPoint> found =
        placeAside(pointer, frame, area, std::vector<QRect>(others.begin(), others.end()));
    QCOMPARE(found, place);
    if (!found)
        return;
    const QRect placed(*found, frame.size());
    QVERIFY(!placed.contains(pointer));
    QVERIFY(area.contains(placed)
            || std::any_of(others.begin(), others.end(), [&](const QRect& other) { return other.contains(placed); }));
}

QTEST_MAIN(StepAsideTest)
#include "test_stepaside.moc"
