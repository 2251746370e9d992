// Reading the screen through memory shared with a real X server: the same pixels as Qt's own read,
// nothing outside the root window, a buffer that is reused only once no picture holds it, and no
// System V segment where the server takes the memory as a file.

#include "colourpatch.h"

#include "screenpick/sharedgrab.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <unistd.h>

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

// The System V shared-memory segments this process created, as the kernel lists them; a segment
// marked for removal is listed while anyone still has it attached.
QSet<QString> ownSystemVSegments()
{
    QFile list(QStringLiteral("/proc/sysvipc/shm"));
    if (!list.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    QSet<QString> segments;
    const QString self = QString::number(getpid());
    list.readLine(); // key shmid perms size cpid lpid ...
    while (!list.atEnd()) {
        const QStringList fields = QString::fromLatin1(list.readLine()).split(u' ', Qt::SkipEmptyParts);
        if (fields.size() > 4 && fields.at(4) == self)
            segments.insert(fields.at(1));
    }
    return segments;
}

// Whether this process maps an anonymous file of the screen read.
bool mapsScreenFile()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/memfd:tintwell-screen");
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
    void partOfACopy_isReadAloneAndMatchesTheWholeRead_data();
    void partOfACopy_isReadAloneAndMatchesTheWholeRead();
    void heldPicture_isNeverOverwritten_andTheBufferIsReusedAfterward();
    void serverTakingFiles_noSystemVSegmentEverExists();
    void withoutFiles_aSystemVSegmentReadsTheSameAndGoesWithTheBuffer();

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
    setSharedGrabFilesAllowed(true);
    releaseSharedGrabBuffer();
    QCOMPARE(keptSharedGrabBytes(), 0);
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
    const QImage shared = grabX11Shared(area);
    QVERIFY(!shared.isNull());
    QCOMPARE(shared.format(), QImage::Format_RGB32);
    QCOMPARE(shared.size(), area.size());
    const QImage reference =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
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
    QVERIFY(grabX11Shared(area).isNull());
}

void SharedGrabTest::partOfACopy_isReadAloneAndMatchesTheWholeRead_data()
{
    QTest::addColumn<QRect>("copied");
    QTest::addColumn<QRect>("part"); // in the copy's pixels
    QTest::newRow("whole screen, over the pattern") << QRect(0, 0, 1920, 1080) << QRect(97, 41, 31, 31);
    QTest::newRow("whole screen, one pixel of the patch") << QRect(0, 0, 1920, 1080) << QRect(1550, 850, 1, 1);
    QTest::newRow("whole screen, bottom-right corner") << QRect(0, 0, 1920, 1080) << QRect(1905, 1065, 15, 15);
    QTest::newRow("copy from an odd corner") << QRect(90, 40, 401, 301) << QRect(7, 1, 313, 217);
}

// The magnifier's cells are read alone while the rest of the copy waits on the server: the same
// pixels as the whole read, and the whole read still to come.
void SharedGrabTest::partOfACopy_isReadAloneAndMatchesTheWholeRead()
{
    QFETCH(QRect, copied);
    QFETCH(QRect, part);
    const QImage copy = copyX11Shared(copied);
    QVERIFY(!copy.isNull());
    QVERIFY(sharedGrabPending(copy));
    const QImage alone = readSharedGrabPart(copy, part);
    QCOMPARE(alone.format(), QImage::Format_RGB32);
    QCOMPARE(alone.size(), part.size());
    QVERIFY(sharedGrabPending(copy));
    // Nothing past the copy's pixels is read.
    QVERIFY(readSharedGrabPart(copy, part.translated(copied.width() - part.left() - part.width() + 1, 0)).isNull());

    const QRect onScreen = part.translated(copied.topLeft());
    const QImage reference = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                                 .toImage();
    QCOMPARE(firstDifference(alone, reference), qsizetype(-1));
    QVERIFY(finishSharedGrab(copy));
    QCOMPARE(firstDifference(alone, copy.copy(part)), qsizetype(-1));
    // Once the whole copy is in, it is read from the image itself.
    QVERIFY(readSharedGrabPart(copy, part).isNull());
}

void SharedGrabTest::heldPicture_isNeverOverwritten_andTheBufferIsReusedAfterward()
{
    const QRect screen(0, 0, 1920, 1080);
    const QPoint at = m_patch->centre();
    QImage first = grabX11Shared(screen);
    QVERIFY(!first.isNull());
    QCOMPARE(fromRgb(first.pixel(at)), rgb(200, 30, 60));

    // While the first picture lives, a second read goes elsewhere and leaves it as it was.
    m_patch->setColour(rgb(5, 220, 140));
    QImage second = grabX11Shared(screen);
    QVERIFY(!second.isNull());
    QVERIFY(second.constBits() != first.constBits());
    QCOMPARE(fromRgb(second.pixel(at)), rgb(5, 220, 140));
    QCOMPARE(fromRgb(first.pixel(at)), rgb(200, 30, 60));
    QCOMPARE(keptSharedGrabBytes(), 0);

    // A copy keeps the memory in use after the picture itself has gone.
    QImage copy = first;
    const uchar* firstBits = first.constBits();
    first = QImage();
    QCOMPARE(keptSharedGrabBytes(), 0);
    m_patch->setColour(rgb(1, 2, 3));
    QImage third = grabX11Shared(screen);
    QVERIFY(third.constBits() != firstBits && third.constBits() != second.constBits());
    QCOMPARE(fromRgb(copy.pixel(at)), rgb(200, 30, 60));
    QCOMPARE(fromRgb(third.pixel(at)), rgb(1, 2, 3));

    // Released, one buffer is kept and the next read of a size it holds lands in it.
    const uchar* secondBits = second.constBits();
    second = QImage();
    QCOMPARE(keptSharedGrabBytes(), qsizetype(1920) * 1080 * 4);
    const QImage smaller = grabX11Shared(QRect(at, QSize(4, 4)));
    QCOMPARE(smaller.constBits(), secondBits);
    QCOMPARE(fromRgb(smaller.pixel(0, 0)), rgb(1, 2, 3));
    QCOMPARE(keptSharedGrabBytes(), 0);

    // Several are kept, as a read of two monitors needs, and read into again.
    const uchar* thirdBits = third.constBits();
    third = QImage();
    copy = QImage();
    QCOMPARE(keptSharedGrabBytes(), qsizetype(2) * 1920 * 1080 * 4);
    const QImage left = grabX11Shared(QRect(0, 0, 960, 1080));
    const QImage right = grabX11Shared(QRect(960, 0, 960, 1080));
    QCOMPARE(QSet<const uchar*>({left.constBits(), right.constBits()}), QSet<const uchar*>({firstBits, thirdBits}));
    QCOMPARE(fromRgb(right.pixel(at - QPoint(960, 0))), rgb(1, 2, 3));
    QCOMPARE(keptSharedGrabBytes(), 0);
}

void SharedGrabTest::serverTakingFiles_noSystemVSegmentEverExists()
{
    const QSet<QString> before = ownSystemVSegments();
    QVERIFY(!before.contains(QStringLiteral("unreadable")));
    const QRect screen(0, 0, 1920, 1080);
    QImage picture = grabX11Shared(screen);
    QVERIFY(!picture.isNull());
    // While the picture lives in the shared memory, that memory is a file mapped in, no segment.
    QCOMPARE(ownSystemVSegments(), before);
    QVERIFY(mapsScreenFile());
    const QImage reference = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QCOMPARE(firstDifference(picture, reference), qsizetype(-1));

    // Kept for the next read and read into again: still no segment.
    picture = QImage();
    picture = grabX11Shared(QRect(97, 41, 313, 217));
    QVERIFY(!picture.isNull());
    QCOMPARE(ownSystemVSegments(), before);
    picture = QImage();
    releaseSharedGrabBuffer();
    QVERIFY(!mapsScreenFile());
}

void SharedGrabTest::withoutFiles_aSystemVSegmentReadsTheSameAndGoesWithTheBuffer()
{
    setSharedGrabFilesAllowed(false);
    const QSet<QString> before = ownSystemVSegments();
    const QRect area(97, 41, 313, 217);
    QImage picture = grabX11Shared(area);
    QVERIFY(!picture.isNull());
    QVERIFY(!mapsScreenFile());
    QCOMPARE(ownSystemVSegments().size(), before.size() + 1);
    const QImage reference =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QCOMPARE(firstDifference(picture, reference), qsizetype(-1));
    picture = QImage();
    releaseSharedGrabBuffer();
    QCOMPARE(ownSystemVSegments(), before);
}

QTEST_MAIN(SharedGrabTest)
#include "test_sharedgrab.moc"
