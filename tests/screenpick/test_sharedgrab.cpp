// Reading the screen through memory shared with a real X server: the same pixels as Qt's own read,
// nothing outside the root window, and a buffer that is reused only once no picture holds it.

#include "colourpatch.h"

#include "screenpick/sharedgrab.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <memory>

using namespace tintwell;
using namespace tintwell::testing;

namespace {

// A window whose every pixel differs from its neighbours.
class PatternWindow : public QWidget
{
public:
    explicit PatternWindow(const QRect& geometry) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage bitmap(size(), QImage::Format_RGB32);
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                bitmap.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
        QPainter(this).drawImage(0, 0, bitmap);
    }
};

// The colours of two images of one size, alpha left out; -1 when they agree, else the index of
// the first pixel that differs.
qsizetype firstDifference(const QImage& shared, const QImage& reference)
{
    const QImage expected = reference.convertToFormat(QImage::Format_RGB32);
    if (shared.size() != expected.size())
        return 0;
    for (int y = 0; y < shared.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shared.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < shared.width(); ++x) {
            if ((a[x] & 0xffffff) != (b[x] & 0xffffff))
                return qsizetype(y) * shared.width() + x;
        }
    }
    return -1;
}

} // namespace

class SharedGrabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void read_matchesQtsRead_data();
    void read_matchesQtsRead();
    void rectangleNotInsideTheRoot_readsNothing_data();
    void rectangleNotInsideTheRoot_readsNothing();
    void heldPicture_isNeverOverwritten_andTheBufferIsReusedAfterward();

private:
    std::unique_ptr<PatternWindow> m_pattern;
    std::unique_ptr<ColourPatch> m_patch;
};

void SharedGrabTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    m_pattern = std::make_unique<PatternWindow>(QRect(100, 50, 300, 200));
    m_patch = std::make_unique<ColourPatch>(rgb(200, 30, 60), QRect(1500, 800, 100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_patch.get()));
}

void SharedGrabTest::cleanup()
{
    ScreenAPI::ReleaseSharedGrabBuffer();
    QCOMPARE(ScreenAPI::KeptSharedGrabBytes(), 0);
}

void SharedGrabTest::read_matchesQtsRead_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("whole screen") << QRect(0, 0, 1920, 1080);
    QTest::newRow("over the pattern, odd corner") << QRect(97, 41, 313, 217);
    QTest::newRow("one pixel") << QRect(250, 120, 1, 1);
    QTest::newRow("bottom-right corner") << QRect(1919, 1079, 1, 1);
}

void SharedGrabTest::read_matchesQtsRead()
{
    QFETCH(QRect, area);
    const QImage shared = ScreenAPI::GrabX11Shared(area);
    QVERIFY(!shared.isNull());
    QCOMPARE(shared.format(), QImage::Format_RGB32);
    QCOMPARE(shared.size(), area.size());
    const QImage reference = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                 .toImage();
    QCOMPARE(firstDifference(shared, reference), qsizetype(-1));
}

void SharedGrabTest::rectangleNotInsideTheRoot_readsNothing_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("empty") << QRect(10, 10, 0, 5);
    QTest::newRow("left of the screen") << QRect(-1, 0, 10, 10);
    QTest::newRow("past the right edge") << QRect(1911, 0, 10, 10);
    QTest::newRow("past the bottom") << QRect(0, 1075, 10, 10);
    QTest::newRow("larger than the screen") << QRect(0, 0, 1921, 1081);
}

void SharedGrabTest::rectangleNotInsideTheRoot_readsNothing()
{
    QFETCH(QRect, area);
    QVERIFY(ScreenAPI::GrabX11Shared(area).isNull());
}

void SharedGrabTest::heldPicture_isNeverOverwritten_andTheBufferIsReusedAfterward()
{
    const QRect screen(0, 0, 1920, 1080);
    const QPoint at = m_patch->centre();
    QImage first = ScreenAPI::GrabX11Shared(screen);
    QVERIFY(!first.isNull());
    QCOMPARE(FromRgb(first.pixel(at)), rgb(200, 30, 60));

    // While the first picture lives, a second read goes elsewhere and leaves it as it was.
    m_patch->setColour(rgb(5, 220, 140));
    QImage second = ScreenAPI::GrabX11Shared(screen);
    QVERIFY(!second.isNull());
    QVERIFY(second.constBits() != first.constBits());
    QCOMPARE(FromRgb(second.pixel(at)), rgb(5, 220, 140));
    QCOMPARE(FromRgb(first.pixel(at)), rgb(200, 30, 60));
    QCOMPARE(ScreenAPI::KeptSharedGrabBytes(), 0);

    // A copy keeps the memory in use after the picture itself has gone.
    QImage copy = first;
    const uchar* firstBits = first.constBits();
    first = QImage();
    QCOMPARE(ScreenAPI::KeptSharedGrabBytes(), 0);
    m_patch->setColour(rgb(1, 2, 3));
    QImage third = ScreenAPI::GrabX11Shared(screen);
    QVERIFY(third.constBits() != firstBits && third.constBits() != second.constBits());
    QCOMPARE(FromRgb(copy.pixel(at)), rgb(200, 30, 60));
    QCOMPARE(FromRgb(third.pixel(at)), rgb(1, 2, 3));

    // Released, one buffer is kept and the next read of a size it holds lands in it.
    const uchar* secondBits = second.constBits();
    second = QImage();
    QCOMPARE(ScreenAPI::KeptSharedGrabBytes(), qsizetype(1920) * 1080 * 4);
    const QImage smaller = ScreenAPI::GrabX11Shared(QRect(at, QSize(4, 4)));
    QCOMPARE(smaller.constBits(), secondBits);
    QCOMPARE(FromRgb(smaller.pixel(0, 0)), rgb(1, 2, 3));
    QCOMPARE(ScreenAPI::KeptSharedGrabBytes(), 0);

    // Several are kept, as a read of two monitors needs, and read into again.
    const uchar* thirdBits = third.constBits();
    third = QImage();
    copy = QImage();
    QCOMPARE(ScreenAPI::KeptSharedGrabBytes(), qsizetype(2) * 1920 * 1080 * 4);
    const QImage left = ScreenAPI::GrabX11Shared(QRect(0, 0, 960, 1080));
    const QImage right = ScreenAPI::GrabX11Shared(QRect(960, 0, 960, 1080));
    QCOMPARE(QSet<const uchar*>({left.constBits(), right.constBits()}), QSet<const uchar*>({firstBits, thirdBits}));
    QCOMPARE(FromRgb(right.pixel(at - QPoint(960, 0))), rgb(1, 2, 3));
    QCOMPARE(ScreenAPI::KeptSharedGrabBytes(), 0);
}

QTEST_MAIN(SharedGrabTest)
#include "test_sharedgrab.moc"
