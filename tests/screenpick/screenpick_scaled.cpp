// Run by test_screenpick_displays with QT_SCALE_FACTOR set, on the X server of the run or on one
// without shared memory (TINTWELL_TEST_NO_SHARED_MEMORY set): on a screen whose device pixel
// ratio is not 1 the snapshot is shown one snapshot pixel per device pixel, and the pixel taken
// is the one under the real pointer.

#include "magnifiercheck.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "screenpick/frmscreen.h"
#include "screenpick/screenapi.h"
#include "screenpick/screenpicker.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"

#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <memory>

using namespace tintwell;
using namespace tintwell::testing;

namespace {

QRgb patternAt(int x, int y) { return qRgb((x * 7) % 256, (y * 13) % 256, (x + y) % 256); }

// One colour per device pixel, neighbours always different.
class DevicePattern : public QWidget
{
public:
    explicit DevicePattern(const QRect& geometry) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        QImage bitmap((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                bitmap.setPixel(x, y, patternAt(x, y));
        bitmap.setDevicePixelRatio(ratio);
        QPainter(this).drawImage(QPointF(0, 0), bitmap);
    }
};

// Puts the real pointer on a device pixel of the X server and, with button, presses there.
bool xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0; }

} // namespace

class ScaledScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void snapshot_isTheScreenInDevicePixels();
    void overlay_showsTheSnapshotUnscaledAndUnshifted();
    void realPointer_previewsAndTakesThePixelUnderIt();

private:
    qreal m_ratio = 1;
    QRect m_patternDevice; // where the pattern lies, in device pixels
    std::unique_ptr<DevicePattern> m_pattern;
    std::unique_ptr<frmColorPicker> m_window;
};

void ScaledScreenTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QCOMPARE(m_ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    // The screen is read through shared memory where the server offers it, through Qt's read
    // where it does not.
    const bool shared = !qEnvironmentVariableIsSet("TINTWELL_TEST_NO_SHARED_MEMORY");
    QCOMPARE(!grabX11Shared(QRect(0, 0, 1, 1)).isNull(), shared);

    const QRect logical(10, 10, 150, 60);
    m_pattern = std::make_unique<DevicePattern>(logical);
    m_window = std::make_unique<frmColorPicker>();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_patternDevice =
        QRect(QPoint(qRound(10 * m_ratio), qRound(10 * m_ratio)), (QSizeF(logical.size()) * m_ratio).toSize());
    QVERIFY(!m_window->frameGeometry().intersects(logical));
}

void ScaledScreenTest::snapshot_isTheScreenInDevicePixels()
{
    const ScreenAPI::Picture picture = ScreenAPI::CaptureScreen();
    QVERIFY(picture);
    const QImage& bitmap = picture->bitmap();
    QCOMPARE(bitmap.size(), QSize(1920, 1080));
    QCOMPARE(bitmap.devicePixelRatio(), m_ratio);
    const QRect desktop = desktopRect();
    QCOMPARE(desktop.topLeft(), QPoint(0, 0));
    QCOMPARE(desktop.size(), QSize(int(std::ceil(1920 / m_ratio)), int(std::ceil(1080 / m_ratio))));
    for (int y = 0; y < m_patternDevice.height(); ++y)
        for (int x = 0; x < m_patternDevice.width(); ++x)
            if (bitmap.pixel(m_patternDevice.topLeft() + QPoint(x, y)) != patternAt(x, y))
                QFAIL(qPrintable(QStringLiteral("pattern pixel %1, %2 misread").arg(x).arg(y)));
}

void ScaledScreenTest::overlay_showsTheSnapshotUnscaledAndUnshifted()
{
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    // The overlay has the keyboard; the main window lies in front of it.
    QTRY_VERIFY(overlay->isActiveWindow());
    overlay->repaint(); // on the screen before it is read back
    const QImage snapshot = overlay->Picture1->Picture()->bitmap();

    // What the screen shows now, away from the live main window, is the snapshot itself.
    const ScreenAPI::Picture shown = ScreenAPI::CaptureScreen();
    QVERIFY(shown);
    // The main window's device rectangle, a pixel wider each way for a rounded edge.
    const QRect mainWindow(m_window->frameGeometry().topLeft() * m_ratio - QPoint(1, 1),
                           QSizeF(m_window->frameGeometry().size() * m_ratio).toSize() + QSize(2, 2));
    // The magnifier beside the pointer is drawn over it as well.
    const QRect magnifier(QPointF(overlay->magnifier->shownGeometry().topLeft() * m_ratio).toPoint() - QPoint(1, 1),
                          overlay->magnifier->picture().size() + QSize(2, 2));
    for (int y = 0; y < snapshot.height(); ++y)
        for (int x = 0; x < snapshot.width(); ++x)
            if (!mainWindow.contains(x, y) && !(overlay->magnifier->isShown() && magnifier.contains(x, y))
                && shown->bitmap().pixel(x, y) != snapshot.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("device pixel %1, %2 differs").arg(x).arg(y)));

    // A press ends the pick.
    QTest::mousePress(overlay->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(overlay->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
}

void ScaledScreenTest::realPointer_previewsAndTakesThePixelUnderIt()
{
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QVERIFY(WindowProbe::shownOverlay(*m_window));
    QVERIFY(QTest::qWaitForWindowExposed(WindowProbe::shownOverlay(*m_window)));

    // Every offset of a few device pixels in a row and a column, so that at 1.5 both the device
    // pixels that fall on a whole logical position and those in between are met.
    const QPoint start = m_patternDevice.topLeft() + QPoint(20, 20);
    for (int step = 0; step < 6; ++step) {
        for (const QPoint& device : {start + QPoint(step, 0), start + QPoint(0, step)}) {
            QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(device.x()), QString::number(device.y())}));
            const QPoint inPattern = device - m_patternDevice.topLeft();
            QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(),
                         fromRgb(patternAt(inPattern.x(), inPattern.y())));
            // The magnifier follows, exact in every enlarged device pixel.
            QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), device);
            QTRY_COMPARE(magnifierMismatch(*WindowProbe::shownOverlay(*m_window), device), QString());
        }
    }

    const QPoint press = start + QPoint(3, 5);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(press.x()), QString::number(press.y())}));
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(patternAt(23, 25)));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
}

QTEST_MAIN(ScaledScreenTest)
#include "screenpick_scaled.moc"
