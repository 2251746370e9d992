// The window on a high-density screen (run with QT_SCALE_FACTOR 1.5 and 2): the layout stays,
// texts fit their controls, whole scales draw without blur, and every surface gives the pixel
// that is shown under the pointer.

#include "windowprobe.h"

#include "palette/blendbar.h"
#include "skin/orvikform.h"

#include <QPixmap>
#include <QPushButton>

using namespace tintwell;
using namespace tintwell::probe;

namespace {

// The device pixel of the window's picture at device position d, and the colour a press there
// would read from the surface: the same pixel, for every device pixel of the surface.
void expectPointMatchesPicture(const frmColorPicker& window, const QImage& shot, const PictureSurface& surface)
{
    const qreal dpr = shot.devicePixelRatio();
    const QRect inner(surface.mapTo(&window, surface.contentsRect().topLeft()), surface.contentsRect().size());
    // Edges are rounded inwards so that device pixels shared with a neighbour at a broken scale
    // stay out. At 1.5 a left edge of 33 falls on 49.5, and the check starts at 50. The right and
    // bottom ends are inclusive, hence the - 1.
    const QRect device(QPoint(qCeil(inner.left() * dpr), qCeil(inner.top() * dpr)),
                       QPoint(qFloor((inner.right() + 1) * dpr) - 1, qFloor((inner.bottom() + 1) * dpr) - 1));
    int mismatches = 0;
    // Each column but only one row in three is compared, which keeps the run short.
    for (int y = device.top(); y <= device.bottom(); y += 3) {
        for (int x = device.left(); x <= device.right(); x += 1) {
            // A pointer on device pixel (x, y) reports the logical position (x, y) / dpr.
            const QPointF logical = QPointF(x, y) / dpr - QPointF(inner.topLeft());
            // Point() counts from the corner inside the frame, while childAt() wants the widget's
            // own coordinates, so the frame's offset is added back.
            const QPointF local = logical + QPointF(surface.contentsRect().topLeft());
            if (surface.childAt(QPoint(qFloor(local.x()), qFloor(local.y()))))
                continue; // a swatch lies over the field here
            const ColorValue read = surface.Point(logical.x(), logical.y());
            const ColorValue seen = fromRgb(shot.pixel(x, y));
            // All mismatches are counted but only the first four are printed, so a shifted surface
            // does not flood the log.
            if (read != seen && ++mismatches < 5)
                qWarning() << "device" << x << y << "reads" << Qt::hex << read << "shows" << seen;
        }
    }
    // A failure here returns from this helper only. The calling test is marked as failed but goes
    // on to its next surface.
    QCOMPARE(mismatches, 0);
}

// RGB32 has no transparency, so pixels compare by colour alone. The image keeps the screen's
// scale, and pixel() on it counts device pixels.
QImage grabWindow(frmColorPicker& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

// The tests compare a grabbed picture of the window with the geometry and with what the surfaces
// read. They need a scale above 1, set in the environment before the program starts.
class TestHiDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qInfo() << "scale factor" << qgetenv("QT_SCALE_FACTOR"); }

    void layout_staysInDeviceIndependentPixels()
    {
        frmColorPicker window;
        // At a scale of 1 the remaining checks would say nothing about high density, so such a run
        // fails here.
        QVERIFY(window.devicePixelRatioF() > 1.0);
        QCOMPARE(window.size(), QSize(617, 353));
        QCOMPARE(WindowProbe::pcMain(window)->geometry(), QRect(312, 32, 260, 260));
        // 260 outside and 256 inside: the frame takes 2 on each side, in logical pixels whatever
        // the scale.
        QCOMPARE(WindowProbe::pcMain(window)->ScaleWidth(), 256.0);
        QCOMPARE(WindowProbe::lbColor(window)->ScaleHeight(), 39.0);
        // Only the picture grows with the scale: at 2 it is 1234 by 706, while the window still
        // calls itself 617 by 353.
        QCOMPARE(grabWindow(window).size(), (QSizeF(617, 353) * window.devicePixelRatioF()).toSize());
    }

    void texts_stayInsideTheirControls()
    {
        frmColorPicker window;
        for (QLineEdit* box : WindowProbe::txCol(window)) {
            const int room = box->contentsRect().width();
            // The longest text of the r,g,b form, so shorter channel values need no check of their
            // own.
            QVERIFY2(box->fontMetrics().horizontalAdvance(QStringLiteral("255,255,255")) < room,
                     qPrintable(box->objectName()));
        }
        for (QPushButton* button :
             {WindowProbe::btPick(window), WindowProbe::btDialog(window), WindowProbe::btExit(window)})
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
        for (QRadioButton* option : WindowProbe::opModify(window))
            QVERIFY(option->sizeHint().width() <= option->width() + 4);
    }

    void picks_readThePixelShownUnderThePointer()
    {
        // A picture is a snapshot, so each comparison takes a new one after the palette or the
        // field has changed.
        frmColorPicker window;
        expectPointMatchesPicture(window, grabWindow(window), *WindowProbe::pcMain(window));     // standard grid
        expectPointMatchesPicture(window, grabWindow(window), *WindowProbe::pcVertical(window)); // hue strip
        WindowProbe::opPal(window)[2]->click();
        expectPointMatchesPicture(window, grabWindow(window), *WindowProbe::pcMain(window)); // web grid
        WindowProbe::opPal(window)[0]->click();
        expectPointMatchesPicture(window, grabWindow(window), *WindowProbe::pcMain(window)); // shade square
        WindowProbe::ShowGradient(window, rgb(255, 0, 0), rgb(0, 0, 255));
        expectPointMatchesPicture(window, grabWindow(window), *WindowProbe::lbColor(window)); // blend bar
    }

    void pressAtAFractionalPosition_takesThatPixel()
    {
        frmColorPicker window;
        const qreal dpr = window.devicePixelRatioF();
        const QImage shot = grabWindow(window);
        const QPoint inner =
            WindowProbe::pcMain(window)->mapTo(&window, WindowProbe::pcMain(window)->contentsRect().topLeft());
        // The device pixel just right of a cell edge.
        const QPoint device(qCeil((inner.x() + 16) * dpr), qCeil((inner.y() + 40) * dpr));
        // The event wants a position from the widget's outer corner, so the frame is not
        // subtracted here, unlike in the point above.
        const QPointF logical =
            QPointF(device) / dpr - QPointF(WindowProbe::pcMain(window)->mapTo(&window, QPoint(0, 0)));
        // Built by hand because QTest::mousePress takes a whole-numbered QPoint and would lose any
        // fraction.
        QMouseEvent press(QEvent::MouseButtonPress, logical, WindowProbe::pcMain(window)->mapToGlobal(logical),
                          Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(WindowProbe::pcMain(window), &press);
        // The picture dates from before the press, so the colour taken must be the one that was on
        // show at that moment.
        QCOMPARE(shown(window), fromRgb(shot.pixel(device)));
    }

    void wholeScales_drawWithoutBlur()
    {
        frmColorPicker window;
        const qreal dpr = window.devicePixelRatioF();
        if (dpr != std::floor(dpr))
            QSKIP("blur-free blocks are asked of whole scales only");
        const int k = static_cast<int>(dpr);
        const QImage shot = grabWindow(window);
        const QPoint inner =
            WindowProbe::pcMain(window)->mapTo(&window, WindowProbe::pcMain(window)->contentsRect().topLeft()) * k;
        // Each sampled logical point must fill a k by k block of one colour. At scale 2 the point
        // (3, 5) covers device columns 6 and 7 and rows 10 and 11; smoothing would make these
        // differ at cell edges.
        for (int y = 0; y < 256; y += 5)
            for (int x = 0; x < 256; x += 3)
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx)
                        QCOMPARE(shot.pixel(inner + QPoint(x * k + dx, y * k + dy)),
                                 shot.pixel(inner + QPoint(x * k, y * k)));
    }
};

QTEST_MAIN(TestHiDpi)
#include "test_hidpi.moc"
