// What a shown surface puts on the screen follows every drawing: after the pending repaints have
// run, the window shows the surface's image, whichever pixels the drawing touched.

#include "surface/picturesurface.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

using namespace tintwell;

namespace {

using Drawing = std::function<void(PictureSurface&)>;

// A window holding a surface of 100 x 80 inner pixels at (10, 10), with a child widget over part
// of it so that the surface's repaints can cover a region of several rectangles.
struct Shown
{
    // Owns the surface and its cover as well: both are children of the window, so destroying it
    // deletes them and leaves the raw surface pointer dangling.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PictureSurface* surface = nullptr;

    Shown()
    {
        window->resize(140, 120);
        window->setAutoFillBackground(true);
        surface = new PictureSurface(window.get());
        // The surface's frame takes 2 pixels on each side, so 104 x 84 leaves the 100 x 80 inner
        // pixels that the drawings and masked() count in.
        surface->setGeometry(10, 10, 104, 84);
        auto* cover = new QWidget(surface);
        cover->setAutoFillBackground(true);
        cover->setGeometry(60, 5, 20, 20);
        // Shown last, because a child added to a window already on screen stays hidden until it is
        // shown itself.
        window->show();
    }

    // The inner area of the surface as the screen shows it, the cover left out.
    QImage onScreen() const
    {
        // Repaints requested by a drawing wait in the event queue. They have to run before the
        // grab, or it would still hold the previous picture.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage grabbed = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        // Contents coordinates are moved into window coordinates before cutting: the inner corner
        // (2, 2) of a surface at (10, 10) becomes (12, 12) in the grab.
        QImage inner = grabbed
                           .copy(QRect(surface->mapTo(window.get(), surface->contentsRect().topLeft()),
                                       surface->contentsRect().size()))
                           .convertToFormat(QImage::Format_RGB32);
        masked(inner);
        return inner;
    }

    // The surface's own image in the same format and with the same square blanked as onScreen(),
    // so that the two can be compared whole.
    QImage image() const
    {
        QImage copy = surface->image().convertToFormat(QImage::Format_RGB32);
        masked(copy);
        return copy;
    }

private:
    static void masked(QImage& inner)
    {
        // The cover's place in inner coordinates: it sits at (60, 5) in the surface, and less the
        // 2 pixel frame that is (58, 3), up to but not including (78, 23). Change these numbers
        // together with the cover's geometry.
        for (int y = 3; y < 23 && y < inner.height(); ++y) {
            for (int x = 58; x < 78 && x < inner.width(); ++x)
                inner.setPixel(x, y, 0);
        }
    }
};

} // namespace

// Lets QTest store a Drawing as a column value and QFETCH take it out again.
Q_DECLARE_METATYPE(Drawing)

class TestSurfaceRepaint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawing_reachesTheScreen_data()
    {
        QTest::addColumn<Drawing>("drawing");
        // Lines in every direction, steep and flat, with their end points on every side.
        const int ends[][4] = {{5, 5, 90, 70},   {90, 70, 5, 5},   {90, 5, 5, 70},    {5, 70, 90, 5},   {5, 5, 20, 70},
                               {20, 70, 5, 5},   {40, 2, 39, 60},  {39, 60, 40, 2},   {2, 40, 95, 41},  {95, 41, 2, 40},
                               {50, 50, 51, 51}, {51, 51, 50, 50}, {-10, 30, 60, 90}, {120, -5, 30, 50}};
        // Each segment gives two rows, one plain and one inverting. The last two segments have end
        // points outside the 100 x 80 area, so clipping is covered too.
        for (const auto& end : ends) {
            // The capture copies all four numbers, since the rows run after this function has
            // returned and its array is gone. The lambda is wrapped in Drawing because its own
            // type would not match the column.
            QTest::addRow("line %d,%d to %d,%d", end[0], end[1], end[2], end[3])
                << Drawing([end](PictureSurface& s) { s.Line(end[0], end[1], end[2], end[3], 0x0000FF); });
            QTest::addRow("inverting line %d,%d to %d,%d", end[0], end[1], end[2], end[3])
                << Drawing([end](PictureSurface& s) {
                       s.setDrawMode(DrawMode::Invert);
                       s.Line(end[0], end[1], end[2], end[3]);
                       s.setDrawMode(DrawMode::Copy);
                   });
        }
        // The second and fourth lines run from the larger coordinate to the smaller: from y 70 to
        // 10, a rectangle taken straight from the end points would have a negative height and
        // repaint nothing.
        QTest::newRow("straight lines both ways") << Drawing([](PictureSurface& s) {
            s.Line(10, 10, 10, 70, 0x00FF00);
            s.Line(30, 70, 30, 10, 0x00FF00);
            s.Line(5, 40, 95, 40, 0x00FF00);
            s.Line(95, 60, 5, 60, 0x00FF00);
        });
        // The second box names its larger coordinates first, and the last one starts at negative
        // coordinates.
        QTest::newRow("boxes") << Drawing([](PictureSurface& s) {
            s.Box(5, 5, 50, 40, 0xFF0000);
            s.Box(90, 70, 55, 45, 0xFF0000);
            s.FilledBox(20, 50, 45, 75, 0x00FFFF);
            s.FilledBox(-5, -5, 3, 3, 0x00FFFF);
        });
        // The area touched depends on the font here, not on coordinates passed in the call.
        QTest::newRow("text") << Drawing([](PictureSurface& s) {
            s.setForeColor(0xFFFFFF);
            s.CurrentX = 5;
            s.CurrentY = 5;
            s.Print(12345);
        });
        QTest::newRow("picture") << Drawing([](PictureSurface& s) {
            QImage picture(30, 20, QImage::Format_RGB32);
            picture.fill(0x408020);
            s.PaintPicture(picture, 40, 40, 30, 20, 0, 0, 30, 20);
        });
        // The colour set is the one already in force, yet whatever this does to the line in the
        // image must show on the screen too.
        QTest::newRow("erased to the same background") << Drawing([](PictureSurface& s) {
            s.Line(0, 0, 99, 79, 0xFFFFFF);
            s.setBackColor(s.BackColor());
        });
        // No events run between the two calls, so a repaint still waiting from the first must
        // survive the second, which finds nothing left to erase.
        QTest::newRow("erased twice") << Drawing([](PictureSurface& s) {
            s.FilledBox(0, 0, 50, 50, 0xFFFFFF);
            s.Cls();
            s.Cls();
        });
        QTest::newRow("new background") << Drawing([](PictureSurface& s) { s.setBackColor(0x00FF80); });
        QTest::newRow("assigned picture") << Drawing([](PictureSurface& s) {
            QImage picture(70, 50, QImage::Format_RGB32);
            // Neighbouring pixels differ, so a picture shown even one pixel out of place fails the
            // comparison. The largest values, 69 * 3 = 207 and 49 * 5 = 245, still fit a colour
            // channel.
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 70; ++x)
                    picture.setPixel(x, y, qRgb(x * 3, y * 5, 90));
            s.setPicture(picture);
            s.Line(0, 0, 99, 79, 0xFFFFFF);
            s.Cls(); // the picture stays, the line goes
        });
        // Both pictures have the same size, so the change lies in their pixels alone.
        QTest::newRow("picture assigned again") << Drawing([](PictureSurface& s) {
            QImage first(40, 40, QImage::Format_RGB32);
            first.fill(0x112233);
            QImage second(40, 40, QImage::Format_RGB32);
            second.fill(0x332211);
            s.setPicture(first);
            s.setPicture(second);
        });
        QTest::newRow("several drawings at once") << Drawing([](PictureSurface& s) {
            // The batch needs a name to last until the lambda returns; an unnamed temporary would
            // end before the first drawing. It is over by the time onScreen() runs the repaints.
            const PictureSurface::UpdateBatch batch(s);
            s.Line(3, 77, 97, 2, 0xFF00FF);
            s.Box(10, 10, 30, 30, 0xFFFF00);
            s.FilledBox(70, 50, 95, 75, 0x00FFFF);
        });
    }

    void drawing_reachesTheScreen()
    {
        QFETCH(Drawing, drawing);
        Shown shown;
        // Without this wait the window's first full paint could come after the drawing and hide a
        // repaint the drawing failed to request.
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        shown.surface->setBackColor(0x203040);
        shown.surface->Line(0, 79, 99, 0, 0x806040); // something on it beforehand
        // Besides checking the starting state, this runs the repaints still pending, so the
        // drawing below has to bring about its own.
        QCOMPARE(shown.onScreen(), shown.image());

        drawing(*shown.surface);
        QCOMPARE(shown.onScreen(), shown.image());
    }

    void maskedSurface_showsItsImageInsideTheMaskAndNothingOutside()
    {
        Shown shown;
        // An outline of many rectangles, as a rounded window's is, so that every repaint covers
        // a region of many rows.
        const QRegion outline(QRect(QPoint(0, 0), shown.surface->size()), QRegion::Ellipse);
        // Guards the premise of the test: a mask of few rectangles would not exercise repaints
        // over many rows.
        QVERIFY(outline.rectCount() > 10);
        shown.surface->setMask(outline);
        // As large as the inner area, so no background colour shows inside the mask.
        QImage picture(100, 80, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 2, y * 3, 90));
        shown.surface->setPicture(picture);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        const QRgb windowColour = shown.window->palette().color(QPalette::Window).rgb() | 0xFF000000;
        // The corner lies outside the ellipse. If both colours were equal there, the check outside
        // the mask could not tell picture from window.
        QVERIFY(windowColour != picture.pixel(0, 0));

        const QImage screen = shown.onScreen();
        const QImage image = shown.image();
        const QPoint inner = shown.surface->contentsRect().topLeft();
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // masked() writes 0, which an RGB32 image reads back as opaque black. The picture
                // has 90 in every blue channel, so none of its own pixels is skipped.
                if (image.pixel(x, y) == 0xFF000000)
                    continue; // under the covering child
                // The mask is in surface coordinates and the loop in inner ones, so inner pixel
                // (0, 0) is looked up at (2, 2).
                if (outline.contains(inner + QPoint(x, y))) {
                    ++inside;
                    QCOMPARE(screen.pixel(x, y), image.pixel(x, y));
                } else {
                    ++outside;
                    QCOMPARE(screen.pixel(x, y), windowColour);
                }
            }
        }
        // Both counts must be above zero, or the loop could pass without having compared anything
        // on one side of the outline.
        QVERIFY(inside > 0);
        QVERIFY(outside > 0);
    }

    void contentStamp_changesWithEveryDrawingAndDiffersBetweenSurfaces()
    {
        PictureSurface one;
        PictureSurface two;
        one.resize(24, 14);
        two.resize(24, 14);
        // Same size and nothing drawn on either, yet the stamps must differ: a stamp stands for
        // one surface's content, not for equal pixels.
        QVERIFY(one.contentStamp() != two.contentStamp());

        std::uint64_t before = one.contentStamp();
        QCOMPARE(one.contentStamp(), before); // reading changes nothing
        // Run in this order on the same surface, which is never shown, so the stamp has to change
        // without any painting.
        const std::function<void()> drawings[] = {
            [&] { one.Line(0, 0, 5, 5, 1); },
            [&] { one.Box(1, 1, 6, 6, 2); },
            [&] { one.FilledBox(1, 1, 4, 4, 3); },
            [&] { one.Print(7); },
            [&] { one.Cls(); },
            [&] { one.setBackColor(0x0000FF); },
            [&] { one.setPicture(QImage()); },
            [&] { one.resize(30, 20); },
        };
        for (const auto& drawing : drawings) {
            drawing();
            QVERIFY(one.contentStamp() != before);
            // Each step is compared with the one just before it, so a stamp returning to an older
            // value would not be noticed here.
            before = one.contentStamp();
        }
    }
};

QTEST_MAIN(TestSurfaceRepaint)
#include "test_surfacerepaint.moc"
