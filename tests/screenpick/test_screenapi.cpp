// The capture layer with the monitor read replaced: which rectangle a capture copies, what a
// failed read gives, and how pictures own and count their bitmaps.

#include "screenpick/screenapi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace tintwell;

namespace {

// Red and green repeat every 256 pixels, and blue carries the block: its high four bits count
// blocks across, its low four blocks down. So (300, 20) gives 44, 20, 16. Within 4096 x 4096 no
// two points share a colour, so a copy shifted by a single pixel shows up as a difference.
QRgb patternAt(int x, int y) { return qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256); }

QImage patternImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, patternAt(x, y));
    return image;
}

// The screen "shows" the pattern; every read is counted.
struct PatternScreen
{
    int reads = 0;
    ScreenGrabber grabber()
    {
        // The lambda holds this, so the PatternScreen has to stay alive and in place for as long
        // as a capture may call the grabber.
        return [this](QScreen* screen) {
            ++reads;
            return patternImage(screen->geometry().size());
        };
    }
};

// Compares a bitmap with the pattern from (left, top) on; empty when they agree.
QString differenceFromPattern(const QImage& bitmap, int left, int top)
{
    // An empty bitmap has no pixel that could differ and so counts as agreeing; the tests check
    // the size first.
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) != patternAt(left + x, top + y))
                return QStringLiteral("pixel %1, %2").arg(x).arg(y);
    return {};
}

} // namespace

// QTest runs the private slots as tests. A slot ending in _data only fills the table for the test
// of the same name, which then runs once for each row.
class ScreenApiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void desktopRect_isTheWholeScreen();
    void captureScreen_copiesTheScreenPixelForPixelInOneRead();
    void captureWindow_copiesTheDesktopRectangle_data();
    void captureWindow_copiesTheDesktopRectangle();
    void captureWindow_startsAtTheWindowsInnerOrOuterCorner_data();
    void captureWindow_startsAtTheWindowsInnerOrOuterCorner();
    void capture_givesNothingWhenTheScreenCannotBeRead();
    void capture_fillsWhatTheScreenDoesNotShowWithBlack();
    void createBitmapPicture_ownsTheBitmapAndIsCounted();
};

// QTest calls this after each test and each data row, when the test's local pictures are already
// gone. A count above zero therefore means that a picture outlived its test.
void ScreenApiTest::cleanup()
{
    setScreenGrabber(nullptr);
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
}

void ScreenApiTest::desktopRect_isTheWholeScreen()
{
    QCOMPARE(desktopRect(), QGuiApplication::primaryScreen()->geometry());
    QVERIFY(!desktopRect().isEmpty());
}

void ScreenApiTest::captureScreen_copiesTheScreenPixelForPixelInOneRead()
{
    PatternScreen screen;
    setScreenGrabber(screen.grabber());
    const ScreenAPI::Picture picture = ScreenAPI::CaptureScreen();
    QVERIFY(picture);
    QCOMPARE(screen.reads, 1);
    const QImage& bitmap = picture->bitmap();
    QCOMPARE(bitmap.size(), QGuiApplication::primaryScreen()->geometry().size());
    QCOMPARE(bitmap.devicePixelRatio(), 1.0);
    QCOMPARE(bitmap.format(), QImage::Format_RGB32);
    QCOMPARE(differenceFromPattern(bitmap, 0, 0), QString());
}

void ScreenApiTest::captureWindow_copiesTheDesktopRectangle_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("copied"); // a null rectangle: nothing
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const int w = screen.width();
    const int h = screen.height();
    QTest::newRow("inside") << QRect(10, 20, 30, 40) << QRect(10, 20, 30, 40);
    QTest::newRow("one pixel at the far corner") << QRect(w - 1, h - 1, 1, 1) << QRect(w - 1, h - 1, 1, 1);
    // Only columns w - 5 to w - 1 exist, so 5 of the 20 wanted remain.
    QTest::newRow("past the right edge") << QRect(w - 5, 0, 20, 3) << QRect(w - 5, 0, 5, 3);
    // Clipping moves the corner as well as the size: 10 - 4 = 6 columns and 10 - 6 = 4 rows
    // remain, starting at 0, 0.
    QTest::newRow("above and left of the desktop") << QRect(-4, -6, 10, 10) << QRect(0, 0, 6, 4);
    QTest::newRow("the whole desktop and more") << QRect(-1, -1, w + 2, h + 2) << QRect(0, 0, w, h);
    // Column w is the first one past the desktop, so nothing overlaps.
    QTest::newRow("wholly outside") << QRect(w, 0, 10, 10) << QRect();
    QTest::newRow("no width") << QRect(0, 0, 0, 10) << QRect();
    QTest::newRow("negative height") << QRect(0, 0, 10, -1) << QRect();
}

void ScreenApiTest::captureWindow_copiesTheDesktopRectangle()
{
    QFETCH(QRect, wanted);
    QFETCH(QRect, copied);
    PatternScreen screen;
    setScreenGrabber(screen.grabber());
    // Without a window there is no corner to start from, so both values have to give the same
    // desktop rectangle.
    for (const bool clientArea : {false, true}) {
        const ScreenAPI::Picture picture =
            ScreenAPI::CaptureWindow(nullptr, clientArea, wanted.x(), wanted.y(), wanted.width(), wanted.height());
        if (copied.isNull()) {
            QVERIFY(!picture);
            continue;
        }
        QVERIFY(picture);
        QCOMPARE(picture->bitmap().size(), copied.size());
        // The pattern is followed from the clipped corner, not the wanted one, so a copy that kept
        // the wanted offset would fail here.
        QCOMPARE(differenceFromPattern(picture->bitmap(), copied.x(), copied.y()), QString());
    }
}

void ScreenApiTest::captureWindow_startsAtTheWindowsInnerOrOuterCorner_data()
{
    QTest::addColumn<bool>("clientArea");
    QTest::newRow("inner area") << true;
    QTest::newRow("whole window, frame included") << false;
}

void ScreenApiTest::captureWindow_startsAtTheWindowsInnerOrOuterCorner()
{
    QFETCH(bool, clientArea);
    PatternScreen screen;
    setScreenGrabber(screen.grabber());
    QWidget window;
    window.setGeometry(100, 50, 200, 150);
    window.show();
    // The corners are read only once the window is exposed, since the platform may place it or add
    // a frame while showing it.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QWindow* handle = window.windowHandle();
    // Asking the window where it really stands keeps the test independent of the requested 100, 50
    // and of the frame's thickness. Without a frame both corners are the same.
    const QPoint corner = clientArea ? handle->geometry().topLeft() : handle->frameGeometry().topLeft();

    const ScreenAPI::Picture picture = ScreenAPI::CaptureWindow(handle, clientArea, 5, 6, 30, 20);
    QVERIFY(picture);
    QCOMPARE(picture->bitmap().size(), QSize(30, 20));
    QCOMPARE(differenceFromPattern(picture->bitmap(), corner.x() + 5, corner.y() + 6), QString());
}

void ScreenApiTest::capture_givesNothingWhenTheScreenCannotBeRead()
{
    int reads = 0;
    setScreenGrabber([&reads](QScreen*) {
        ++reads;
        return QImage();
    });
    QVERIFY(!ScreenAPI::CaptureScreen());
    QVERIFY(!ScreenAPI::CaptureWindow(nullptr, true, 0, 0, 10, 10));
    // One read for each capture: a failed read is not tried again.
    QCOMPARE(reads, 2);
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);

    // An empty grabber brings back the platform's own read.
    setScreenGrabber(nullptr);
    // The result is left unchecked, as it depends on the platform; what counts is that reads stays
    // at 2, so the replaced grabber was not called.
    ScreenAPI::CaptureScreen();
    QCOMPARE(reads, 2);
}

void ScreenApiTest::capture_fillsWhatTheScreenDoesNotShowWithBlack()
{
    // A read that comes back smaller than the monitor.
    setScreenGrabber([](QScreen*) { return patternImage(QSize(20, 10)); });
    // The wanted area spans columns 15 to 24 and rows 5 to 14, but the read ends at column 19 and
    // row 9. The picture keeps its full 10 x 10, with the pattern in the top left 5 x 5 and black
    // elsewhere.
    const ScreenAPI::Picture picture = ScreenAPI::CaptureWindow(nullptr, false, 15, 5, 10, 10);
    QVERIFY(picture);
    const QImage& bitmap = picture->bitmap();
    QCOMPARE(bitmap.size(), QSize(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool shown = 15 + x < 20 && 5 + y < 10;
            // The pattern is black only at 0, 0 of the read, which lies outside this area, so
            // black here can't be mistaken for a copied pixel.
            QCOMPARE(bitmap.pixel(x, y), shown ? patternAt(15 + x, 5 + y) : qRgb(0, 0, 0));
        }
}

void ScreenApiTest::createBitmapPicture_ownsTheBitmapAndIsCounted()
{
    // A null image makes no picture, and the count has to stay untouched too.
    QVERIFY(!ScreenAPI::CreateBitmapPicture(QImage()));
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);

    const QImage bitmap = patternImage(QSize(16, 9));
    ScreenAPI::Picture first = ScreenAPI::CreateBitmapPicture(bitmap);
    // Two pictures made from one image count as two, so the count follows pictures, not distinct
    // bitmaps.
    ScreenAPI::Picture second = ScreenAPI::CreateBitmapPicture(bitmap);
    QVERIFY(first && second);
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 2);
    QCOMPARE(first->bitmap(), bitmap);
    // Dropping the only reference destroys the picture at once. The local bitmap lives on, which
    // shows that it plays no part in the count.
    first.reset();
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 1);
    second.reset();
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
}

QTEST_MAIN(ScreenApiTest)
#include "test_screenapi.moc"
