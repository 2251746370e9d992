// Finding a window's own picture in a snapshot of the desktop, where the pick draws the window
// live: exact places, a window whose few rows changed since the snapshot (its pick button
// pressed), a window with see-through pixels, and pictures that are not there; and a window's
// look as the compositor shows it, see-through outside its mask.

#include "screenpick/frontmirror.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

using namespace tintwell;

namespace {

// A desktop of noise-like pixels in which no row repeats, as a busy screen has.
QImage desktopPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (state >> 8);
        }
    }
    return picture;
}

class FilledWindow : public QWidget
{
public:
    FilledWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(true);
        resize(120, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(10, 200, 30)); }
};

} // namespace

class FrontMirrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findPicture_findsTheWindowWhereTheSnapshotShowsIt_data();
    void findPicture_findsTheWindowWhereTheSnapshotShowsIt();
    void findPicture_looksPastSeeThroughPixels_data();
    void findPicture_looksPastSeeThroughPixels();
    void findPicture_findsNothingWhereTheWindowIsNot();
    void windowLook_isSeeThroughOutsideTheMask();
};

void FrontMirrorTest::findPicture_findsTheWindowWhereTheSnapshotShowsIt_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<int>("changedRows"); // rows of the window drawn otherwise since the snapshot
    QTest::newRow("top-left corner") << QPoint(0, 0) << 0;
    QTest::newRow("middle") << QPoint(123, 77) << 0;
    QTest::newRow("bottom-right corner") << QPoint(400 - 64, 300 - 48) << 0;
    QTest::newRow("a quarter of its rows changed") << QPoint(50, 60) << 12;
}

void FrontMirrorTest::findPicture_findsTheWindowWhereTheSnapshotShowsIt()
{
    QFETCH(QPoint, place);
    QFETCH(int, changedRows);
    const QImage screen = desktopPicture(QSize(400, 300));
    QImage look = screen.copy(QRect(place, QSize(64, 48)));
    for (int y = 0; y < changedRows; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(look.scanLine(20 + y)), look.width(), qRgb(1, 2, 3));
    QCOMPARE(findPicture(screen, look), std::optional<QPoint>(place));
}

void FrontMirrorTest::findPicture_looksPastSeeThroughPixels_data()
{
    // A translucent window: the screen shows it blended with the desktop where it is not fully
    // opaque (its rounded corners, lines its style leaves unpainted).
    QTest::addColumn<int>("alpha");
    QTest::newRow("clear") << 0;
    QTest::newRow("half clear") << 128;
}

void FrontMirrorTest::findPicture_looksPastSeeThroughPixels()
{
    QFETCH(int, alpha);
    const QImage screen = desktopPicture(QSize(400, 300));
    const QPoint place(70, 90);
    QImage look = screen.copy(QRect(place, QSize(64, 48))).convertToFormat(QImage::Format_ARGB32);
    // Two lines see-through from top to bottom, the first pixel of the first row among them, and
    // the corners.
    for (int y = 0; y < look.height(); ++y) {
        for (const int x : {0, 1, 40, 41})
            look.setPixel(x, y, qRgba(200, 10, 10, alpha));
    }
    for (const QPoint corner : {QPoint(63, 0), QPoint(0, 47), QPoint(63, 47)})
        look.setPixel(corner, qRgba(0, 0, 0, alpha));
    QCOMPARE(findPicture(screen, look), std::optional<QPoint>(place));
    // A window whose opaque pixels show nowhere is not found for its see-through ones.
    for (int y = 0; y < look.height(); ++y)
        look.setPixel(20, y, qRgba(1, 2, 3, 255));
    QCOMPARE(findPicture(screen, look), std::nullopt);
    // Nor one that is see-through throughout.
    look.fill(qRgba(0, 0, 0, 0));
    QCOMPARE(findPicture(screen, look), std::nullopt);
}

void FrontMirrorTest::findPicture_findsNothingWhereTheWindowIsNot()
{
    const QImage screen = desktopPicture(QSize(400, 300));
    // Half covered by another window.
    QImage covered = screen.copy(QRect(100, 100, 64, 48));
    for (int y = 0; y < 24; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(covered.scanLine(y)), covered.width(), qRgb(9, 9, 9));
    QCOMPARE(findPicture(screen, covered), std::nullopt);
    // Not on the screen at all, and larger than the screen.
    QCOMPARE(findPicture(screen, desktopPicture(QSize(64, 48)).mirrored(true, false)), std::nullopt);
    QCOMPARE(findPicture(screen, desktopPicture(QSize(401, 10))), std::nullopt);
}

void FrontMirrorTest::windowLook_isSeeThroughOutsideTheMask()
{
    // A window that paints itself one opaque colour and is cut to an ellipse, as the skinned
    // window paints its frame and is cut to a rounded rectangle; it counts as opaque, since it
    // fills its background (which a translucent window does not draw).
    FilledWindow window;
    window.setMask(QRegion(window.rect(), QRegion::Ellipse));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The memory a picture of the window's size gets was last an opaque picture's.
    {
        QImage stale(window.size(), QImage::Format_ARGB32_Premultiplied);
        stale.fill(qRgb(255, 0, 255));
    }
    const QImage look = windowLook(window).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(look.size(), window.size());
    int inside = 0;
    for (int y = 0; y < look.height(); ++y) {
        for (int x = 0; x < look.width(); ++x) {
            if (window.mask().contains(QPoint(x, y))) {
                QCOMPARE(look.pixel(x, y), qRgb(10, 200, 30));
                ++inside;
            } else {
                QCOMPARE(qAlpha(look.pixel(x, y)), 0);
            }
        }
    }
    QVERIFY(inside > 0 && inside < look.width() * look.height());
}

QTEST_MAIN(FrontMirrorTest)
#include "test_frontmirror.moc"
