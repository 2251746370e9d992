/*
 * Compares the painted frame pixel by pixel with the artwork it is cut from, then drives the close
 * button, the drag handle and the face with mouse events. Small helpers work out by arithmetic
 * which artwork pixel belongs at a face position, and the frame tests check the form's image()
 * against them. Widget sizes are in pixels while drawing and mouse reports use twips, 15 to the
 * pixel, so many expected values are a twip sum divided by 15. Tests that send events through a
 * window wait until it is exposed first, and those that drag name the window to move with setHwnd
 * before pressing.
 */
#include "skin/orvikform.h"

#include "resources/artwork.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <functional>
#include <memory>

using namespace tintwell;

namespace {

// The decimal value holds red in its lowest byte and blue in its highest, the reverse of QRgb: 235
// + 246 * 256 + 255 * 65536 is 16774891. Copying the decimal straight into a QRgb would swap red
// and blue.
constexpr QRgb kClientColour = 0xFFEBF6FF; // 16774891: red 235, green 246, blue 255
constexpr QRgb kCaptionBlue = 0xFF0242A6;  // 10895874: red 2, green 66, blue 166
// Pieces at the right and bottom edges keep their distance from those edges, so the tests find
// their artwork position from this width and height.
constexpr int kArtWidth = 255;
constexpr int kArtHeight = 159;

QImage artwork() { return QImage(QStringLiteral(":/skin/101.bmp")).convertToFormat(QImage::Format_RGB32); }

QImage glyph(int number)
{
    // Converted because QImage's comparison treats images of different formats as different, even
    // where they show the same colours.
    return QImage(QStringLiteral(":/skin/%1.bmp").arg(number)).convertToFormat(QImage::Format_RGB32);
}

// A frame shown on its own at the size in pixels, with no icon and no caption, so that the face
// holds nothing but the frame.
std::unique_ptr<OrvikForm> bareFrame(int width, int height)
{
    // A new form starts with the default icon, which would cover part of the title band, so it is
    // taken off before the form is shown. The caller owns the form.
    auto form = std::make_unique<OrvikForm>();
    form->setIcon(QImage());
    form->resize(width, height);
    form->show();
    return form;
}

// The row of the artwork that the left and right borders show at a face row: they stretch the
// artwork's rows 880 to 920 twips down the whole height.
int borderRow(int y, int height) { return static_cast<int>(std::floor(880.0 / 15 + (y + 0.5) * (40.0 / 15) / height)); }

// The column of the artwork that the title and bottom bands show at a face column: they stretch
// 120 twips from column 420 over the whole width.
int bandColumn(int x, int width) { return static_cast<int>(std::floor(28 + (x + 0.5 - 28) * 8.0 / width)); }

// The column of the artwork that the top-right corner shows: 1660 twips from AW - 1665 painted
// 1640 twips wide from W - 1665.
int topRightColumn(int x, int width)
{
    // Samples at the middle of the face pixel, hence the 0.5. The slight squeeze drops one artwork
    // column: at width 617, face column 546 shows column 184 and face column 547 shows 186.
    return static_cast<int>(std::floor(144 + (x + 0.5 - (width - 111)) * 1660.0 / 1640.0));
}

// One area of the frame and the rule that finds its artwork pixel. The rectangle is in face
// pixels, and inArt gets positions in the same coordinates, not relative to the piece.
struct Piece
{
    const char* name;
    QRect onFace;
    std::function<QPoint(QPoint)> inArt;
    // Tells which positions to leave out because the client area is painted over them. A piece
    // listed without this value is compared in full.
    std::function<bool(QPoint)> skip = [](QPoint) { return false; };
};

// The limits are inclusive. At 617 x 353 the box runs from column 3 to 611 and from row 28 to 346.
bool inClientBox(QPoint p, int width, int height)
{
    return p.x() >= 3 && p.x() <= width - 6 && p.y() >= 28 && p.y() <= height - 7;
}

// The sizes the frame is drawn at: the main window's, and a small one.
void frameSizes()
{
    // Columns and rows go into the table of whichever test is being prepared, so several _data
    // functions can call this.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("main window 617 x 353") << 617 << 353;
    QTest::newRow("small 300 x 120") << 300 << 120;
}

} // namespace

// Each test builds the forms it needs, and the class holds no state of its own. Qt's record of
// pressed buttons outlives a form, however, so a test that presses a button also releases it.
class TestOrvikForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compiledPicture_readsThePictureQtsReaderReads_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* path : {":/skin/101.bmp", ":/skin/102.bmp", ":/skin/103.bmp", ":/skin/104.bmp",
                                 ":/skin/cursor101.png", ":/icons/tintwell-16.png", ":/icons/tintwell-32.png"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    // Reads the picture twice, once through compiledPicture and once through Qt's own format
    // detection, and expects the same format and pixels. The null check comes first because two
    // null images would compare equal.
    void compiledPicture_readsThePictureQtsReaderReads()
    {
        QFETCH(QString, path);
        const QImage read = compiledPicture(path);
        QVERIFY(!read.isNull());
        const QImage guessed(path); // the reader that works the format out for itself
        QCOMPARE(read.format(), guessed.format());
        QCOMPARE(read, guessed);
    }

    void compiledPicture_ofNoPictureIsNull_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no such picture") << QStringLiteral(":/skin/100.bmp");
        // Qt's image reader tries the known suffixes when a path has none, and would find 101.bmp
        // here. compiledPicture is held to the exact path and has to give a null image.
        QTest::newRow("no suffix") << QStringLiteral(":/skin/101");
    }

    void compiledPicture_ofNoPictureIsNull()
    {
        QFETCH(QString, path);
        QVERIFY(compiledPicture(path).isNull());
    }

    void artwork_hasTheSizesTheFrameIsPaintedFrom()
    {
        const QImage frame(QStringLiteral(":/skin/101.bmp"));
        QCOMPARE(frame.size(), QSize(kArtWidth, kArtHeight));
        QCOMPARE(frame.format(), QImage::Format_Indexed8); // a 256-colour bitmap
        for (int number : {102, 103, 104})
            QCOMPARE(glyph(number).size(), QSize(8, 9));
        QCOMPARE(QImage(QStringLiteral(":/icons/tintwell-16.png")).size(), QSize(16, 16));
        QCOMPARE(QImage(QStringLiteral(":/icons/tintwell-32.png")).size(), QSize(32, 32));
        const QImage hand(QStringLiteral(":/skin/cursor101.png"));
        QCOMPARE(hand.size(), QSize(32, 32));
        // Monochrome: black, white or transparent, and the fingertip at the hot spot (5, 0).
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb p = hand.pixel(x, y);
                // A pixel with alpha 0 passes whatever colour it carries. Otherwise it must be
                // fully opaque black or white, so a half-transparent edge pixel fails.
                QVERIFY2(qAlpha(p) == 0 || p == 0xFF000000 || p == 0xFFFFFFFF,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
        QCOMPARE(hand.pixel(5, 0), 0xFF000000);
        for (int x = 0; x < 32; ++x) {
            // The fingertip may be two pixels wide, so column 6 is left unchecked. The rest of the
            // top row has to be transparent.
            if (x != 5 && x != 6)
                QCOMPARE(qAlpha(hand.pixel(x, 0)), 0);
        }
    }

    void drawFrame_paintsTheNinePiecesAndTheClientArea_data() { frameSizes(); }
    // Lists the pieces with their face rectangles and artwork rules, compares them pixel by pixel,
    // then checks the client area and the pixels just outside it. The frame is bare, so neither
    // icon nor caption can disturb the comparison.
    void drawFrame_paintsTheNinePiecesAndTheClientArea()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        auto form = bareFrame(width, height);
        const QImage face = form->image();
        QCOMPARE(face.size(), QSize(width, height));
        const QImage art = artwork();
        const int W = width;
        const int H = height;
        // Added to a face row to get the artwork row at the same distance from the bottom. For
        // height 353 it is -194, so the last row, 352, shows artwork row 158; for height 120 it is
        // 39.
        const int bottomShift = kArtHeight - H;
        const auto client = [W, H](QPoint p) { return inClientBox(p, W, H); };

        // The bands and side borders stretch a few artwork lines over a long run: at 617 x 353 the
        // bands use columns 28 to 34 and the borders' checked rows beside the top-right corner and
        // below it stay between 58 and 61. Corner pieces are mapped without stretching, apart from
        // the top-right one.
        const std::vector<Piece> pieces{
            {"top-left corner", QRect(QPoint(0, 0), QPoint(29, 27)), [](QPoint p) { return p; }},
            {"title band", QRect(QPoint(30, 0), QPoint(W - 112, 27)),
             [W](QPoint p) { return QPoint(bandColumn(p.x(), W), p.y()); }},
            {"top-right corner", QRect(QPoint(W - 111, 0), QPoint(W - 3, 28)),
             [W](QPoint p) { return QPoint(topRightColumn(p.x(), W), p.y()); }, client},
            // The top-right corner is 20 twips narrower on the face than in the artwork: the right
            // border shows through beside it.
            {"right border beside the top-right corner", QRect(QPoint(W - 2, 0), QPoint(W - 1, 28)),
             [W, H](QPoint p) { return QPoint(p.x() - W + kArtWidth, borderRow(p.y(), H)); }},
            {"left border", QRect(QPoint(0, 40), QPoint(12, H - 41)),
             [H](QPoint p) { return QPoint(p.x(), borderRow(p.y(), H)); }, client},
            {"right border", QRect(QPoint(W - 14, 29), QPoint(W - 1, H - 36)),
             [W, H](QPoint p) { return QPoint(p.x() - W + kArtWidth, borderRow(p.y(), H)); }, client},
            {"bottom band", QRect(QPoint(30, H - 40), QPoint(W - 112, H - 1)),
             [W, bottomShift](QPoint p) { return QPoint(bandColumn(p.x(), W), p.y() + bottomShift); }, client},
            {"bottom-left corner", QRect(QPoint(0, H - 40), QPoint(29, H - 1)),
             [bottomShift](QPoint p) { return QPoint(p.x(), p.y() + bottomShift); }, client},
            {"bottom-right corner", QRect(QPoint(W - 111, H - 35), QPoint(W - 1, H - 1)),
             [W, bottomShift](QPoint p) { return QPoint(p.x() - W + kArtWidth, p.y() + bottomShift); }, client},
        };
        for (const Piece& piece : pieces) {
            // The rectangles are built from two corner points, and QRect's bottom() and right()
            // name the last row and column inside, so the loops include them.
            for (int y = piece.onFace.top(); y <= piece.onFace.bottom(); ++y) {
                for (int x = piece.onFace.left(); x <= piece.onFace.right(); ++x) {
                    const QPoint p(x, y);
                    if (piece.skip(p))
                        continue;
                    const QPoint a = piece.inArt(p);
                    if (face.pixel(p) != art.pixel(a)) {
                        QFAIL(qPrintable(QStringLiteral("%1: face %2,%3 shows %4, artwork %5,%6 is %7")
                                             .arg(QString::fromLatin1(piece.name))
                                             .arg(x)
                                             .arg(y)
                                             .arg(face.pixel(p), 8, 16)
                                             .arg(a.x())
                                             .arg(a.y())
                                             .arg(art.pixel(a), 8, 16)));
                    }
                }
            }
        }
        // The client area's background from (50, 415) to (W - 78, H - 90) twips.
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (inClientBox(QPoint(x, y), W, H) && face.pixel(x, y) != kClientColour)
                    QFAIL(qPrintable(
                        QStringLiteral("client area pixel %1,%2 is %3").arg(x).arg(y).arg(face.pixel(x, y), 8, 16)));
            }
        }
        // Just outside the box the artwork shows, which differs from it there.
        QVERIFY(face.pixel(W / 2, 27) != kClientColour);
        // These are the first pixels past the box: at 617 x 353, column 2 on the left, column 612
        // on the right and row 347 below. A box painted one pixel too large would fail here.
        QVERIFY(face.pixel(2, H / 2) != kClientColour);
        QVERIFY(face.pixel(W - 5, H / 2) != kClientColour);
        QVERIFY(face.pixel(W / 2, H - 6) != kClientColour);
    }

    void drawFrame_placesTheCloseButtonAndTheDragHandle_data() { frameSizes(); }
    // At width 617 the button's left edge is (9255 - 490) / 15 = 584.33, so 584, and the handle's
    // width is (9255 - 700) / 15 = 570.33, so 570. The handle thus ends before the button begins
    // and doesn't take its clicks.
    void drawFrame_placesTheCloseButtonAndTheDragHandle()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        auto form = bareFrame(width, height);
        // Left: inner width - 120 - 370 twips; top 100 twips.
        QCOMPARE(form->ImgClose()->geometry(),
                 QRect(static_cast<int>(std::lround((width * 15 - 490) / 15.0)), 7, 8, 9));
        // W - 700 twips wide, 375 high, along the top.
        QCOMPARE(form->LbJack()->geometry(), QRect(0, 0, static_cast<int>(std::lround((width * 15 - 700) / 15.0)), 25));
        // The handle lies over the title band, so it must have no text and no background of its
        // own, or it would hide the artwork and the caption.
        QVERIFY(form->LbJack()->text().isEmpty());
        QVERIFY(!form->LbJack()->autoFillBackground());
        QCOMPARE(form->mask(), roundRectRegion(width, height, 5));
    }

    // The smallest size is 117 x 73 pixels. Width and height are raised separately: 100 x 200
    // becomes 117 x 200 and keeps its height. The hidden rows show that the rule doesn't depend on
    // the form being visible.
    void drawFrame_enlargesBelowTheMinimumAndRepaintsAtTheNewSize_data()
    {
        QTest::addColumn<QSize>("given");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("both below") << QSize(40, 20) << true << QSize(117, 73);
        QTest::newRow("width below") << QSize(100, 200) << true << QSize(117, 200);
        QTest::newRow("height below") << QSize(400, 50) << true << QSize(400, 73);
        QTest::newRow("one pixel narrow") << QSize(116, 90) << true << QSize(117, 90);
        QTest::newRow("at the minimum") << QSize(117, 73) << true << QSize(117, 73);
        QTest::newRow("hidden, both below") << QSize(60, 30) << false << QSize(117, 73);
        QTest::newRow("hidden, width below") << QSize(90, 150) << false << QSize(117, 150);
    }
    // Gives the form a size, lets it paint, and checks that both the widget and its image have the
    // corrected size. The spot checks that follow would fail if the form grew but kept a picture
    // laid out for the old size.
    void drawFrame_enlargesBelowTheMinimumAndRepaintsAtTheNewSize()
    {
        QFETCH(QSize, given);
        QFETCH(bool, shown);
        QFETCH(QSize, expected);
        OrvikForm form;
        form.setIcon(QImage());
        form.resize(given);
        if (shown)
            form.show();
        else
            form.setCaption(QStringLiteral("x")); // repaints while hidden
        QCOMPARE(form.size(), expected);
        const QImage face = form.image();
        QCOMPARE(face.size(), expected);
        const QImage art = artwork();
        const int W = expected.width();
        const int H = expected.height();
        // The client area reaches the new bottom-right corner, the borders and bands stand at the
        // new edges, and the outline and controls follow the new size.
        QCOMPARE(face.pixel(W - 6, H - 7), kClientColour);
        QCOMPARE(face.pixel(3, 28), kClientColour);
        // One column right of the client area, so the border shows here. Counting from the right
        // edge on both sides gives the artwork column without any stretching.
        QCOMPARE(face.pixel(W - 5, H - 7), art.pixel(kArtWidth - 5, kArtHeight - 7));
        QCOMPARE(face.pixel(W - 6, H - 6), art.pixel(kArtWidth - 6, kArtHeight - 6));
        // Column W - 50 lies in the bottom-right corner piece, which is copied unstretched. At
        // height 73, face row 68 shows artwork row 154.
        for (int y = H - 5; y < H; ++y)
            QCOMPARE(face.pixel(W - 50, y), art.pixel(kArtWidth - 50, kArtHeight - H + y));
        // Row 30 lies in the right border even at the smallest height, where that piece spans rows
        // 29 to 37. Its rows are stretched, so the artwork row comes from borderRow.
        for (int x = W - 5; x < W; ++x)
            QCOMPARE(face.pixel(x, 30), art.pixel(kArtWidth - W + x, borderRow(30, H)));
        QCOMPARE(form.mask(), roundRectRegion(W, H, 5));
        QCOMPARE(form.LbJack()->width(), static_cast<int>(std::lround((W * 15 - 700) / 15.0)));
        QCOMPARE(form.ImgClose()->x(), static_cast<int>(std::lround((W * 15 - 490) / 15.0)));
    }

    void caption_printsAfterTheIconOrAtTheLeft_data()
    {
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<int>("left"); // 401 or 101 twips, in whole pixels
        // The whole-pixel division gives 26 with an icon and 6 without one.
        QTest::newRow("with an icon") << true << 401 / 15;
        QTest::newRow("without an icon") << false << 101 / 15;
    }
    // Finds the caption by comparing the face before and after it is set, which needs no knowledge
    // of the font. The first changed column marks where the text begins.
    void caption_printsAfterTheIconOrAtTheLeft()
    {
        QFETCH(bool, withIcon);
        QFETCH(int, left);
        auto form = bareFrame(617, 353);
        if (withIcon)
            form->setIcon(QImage(QStringLiteral(":/icons/tintwell-16.png")));
        const QImage before = form->image();
        form->setCaption(QStringLiteral("HHHH Tintwell"));
        const QImage after = form->image();
        int firstColumn = -1;
        bool blueSeen = false;
        // Goes column by column from the left and stops at the first difference. If nothing
        // changed, firstColumn stays -1 and the range check below fails.
        for (int x = 0; x < 617 && firstColumn < 0; ++x) {
            for (int y = 0; y < 28; ++y) {
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    firstColumn = x;
                    break;
                }
            }
        }
        for (int y = 0; y < 28; ++y) {
            for (int x = 0; x < 617; ++x)
                blueSeen = blueSeen || after.pixel(x, y) == kCaptionBlue;
        }
        // The first letter may have a little empty space on its left, so up to two pixels past the
        // expected start are accepted, but none before it.
        QVERIFY2(firstColumn >= left && firstColumn <= left + 2, qPrintable(QString::number(firstColumn)));
        QVERIFY(blueSeen);
        // Nothing of the caption below the title band.
        for (int y = 28; y < 353; ++y) {
            for (int x = 0; x < 617; ++x) {
                if (before.pixel(x, y) != after.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 changed").arg(x).arg(y)));
            }
        }
    }

    // The icon's place is 100 / 15 = 6.67 and 80 / 15 = 5.33, rounded to (7, 5). Sixteen pixels
    // from there cover columns 7 to 22 and rows 5 to 20.
    void icon_showsItsTopLeft16PixelsAt100By80Twips()
    {
        // A 32 x 32 picture: its top-left quarter red on the left half and transparent on the
        // right half, the rest green, which must not show.
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(qRgb(0, 200, 0));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                icon.setPixel(x, y, x < 8 ? qRgb(220, 0, 0) : qRgba(0, 0, 0, 0));
        }
        auto form = bareFrame(617, 353);
        const QImage without = form->image();
        form->setIcon(icon);
        // The form hands back the picture at its full size; the cut to 16 x 16 belongs to the
        // painting.
        QCOMPARE(form->Icon().size(), QSize(32, 32));
        const QImage with = form->image();
        for (int y = 0; y < 28; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Columns 7 to 14 show the red half. Columns 15 to 22 are transparent in the icon,
                // so the frame painted before must show through there.
                const bool inIcon = x >= 7 && x < 23 && y >= 5 && y < 21;
                const QRgb expected = inIcon && x < 15 ? qRgb(220, 0, 0) : without.pixel(x, y);
                if (with.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
        // Taking the icon away has to repaint the frame, so that the face equals the one from
        // before the icon was set.
        form->setIcon(QImage());
        QVERIFY(form->Icon().isNull());
        QCOMPARE(form->image(), without);
    }

    void icon_isTheDefaultIconAtFirst()
    {
        OrvikForm form;
        QCOMPARE(form.Icon().convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/icons/tintwell-16.png")).convertToFormat(QImage::Format_ARGB32));
    }

    // Draws a mark on the client area and uses it to detect a repaint, since painting the frame
    // covers the mark. setHwnd must leave it standing and setCaption must wipe it out.
    void caption_repaintsAtOnceButHwndDoesNot()
    {
        auto form = bareFrame(617, 353);
        QWidget window;
        // The box covers pixels 200 to 220 across and about 133 to 153 down, so (210, 140) is well
        // inside. The colour 255 is pure red, because red is the lowest byte of these colour
        // values.
        const auto markClientArea = [&form] { form->FilledBox(3000, 2000, 3300, 2300, 255); };
        const auto marked = [&form] { return form->image().pixel(210, 140) == qRgb(255, 0, 0); };

        markClientArea();
        QVERIFY(marked());
        form->setHwnd(&window);
        QCOMPARE(form->hwnd(), &window);
        QVERIFY(marked()); // no repaint

        const QImage before = form->image();
        form->setCaption(QStringLiteral("Tintwell"));
        QCOMPARE(form->Caption(), QStringLiteral("Tintwell"));
        QVERIFY(!marked()); // the repaint covered the client area again
        QVERIFY(form->image() != before);
    }

    // Moves the pointer between button, face and drag handle and checks the glyph after each step.
    // The steps build on one another: the last check on the handle, for instance, relies on the
    // hover glyph left by the move before it.
    void closeGlyph_followsThePointer()
    {
        OrvikForm form;
        form.resize(617, 353);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWindow* window = form.windowHandle();
        const QPoint onGlyph = form.ImgClose()->geometry().center();
        const QPoint onFace(300, 200);
        // Compares both the number the form reports and the pixels the button displays, so that
        // neither can change without the other.
        const auto shows = [&form](int number) {
            return form.closeGlyph() == number
                   && form.ImgClose()->pixmap().toImage().convertToFormat(QImage::Format_RGB32) == glyph(number);
        };
        int glyphWhenMoveRaised = 0;
        // Records the glyph at the moment the signal is raised. That shows the order: by the time
        // a handler hears of a move over the face, the glyph has already changed.
        connect(&form, &OrvikForm::MouseMove, &form, [&] { glyphWhenMoveRaised = form.closeGlyph(); });

        QVERIFY(shows(OrvikForm::kCloseNormal));
        QTest::mouseMove(window, onGlyph);
        QVERIFY(shows(OrvikForm::kCloseHover));
        QCOMPARE(glyphWhenMoveRaised, 0); // a move over the button is not a move over the face
        QTest::mouseMove(window, onFace);
        // Moving over the face gives the pressed glyph, with no button held, and not the normal
        // one that the form starts with.
        QVERIFY(shows(OrvikForm::kClosePressed));
        QCOMPARE(glyphWhenMoveRaised, OrvikForm::kClosePressed);
        QTest::mouseMove(window, onGlyph);
        QVERIFY(shows(OrvikForm::kCloseHover));
        QTest::mousePress(window, Qt::RightButton, {}, onGlyph);
        QVERIFY(shows(OrvikForm::kClosePressed));
        QTest::mouseRelease(window, Qt::RightButton, {}, onGlyph);
        // One pixel from the centre is still on the 8 x 9 glyph, and the changed position makes
        // this a real move after the release.
        QTest::mouseMove(window, onGlyph + QPoint(1, 1));
        QVERIFY(shows(OrvikForm::kCloseHover));
        // Leaving onto the drag handle changes nothing.
        QTest::mouseMove(window, QPoint(100, 10));
        QVERIFY(shows(OrvikForm::kCloseHover));
        QTest::mouseMove(window, onGlyph);
        QTest::mousePress(window, Qt::LeftButton, {}, onGlyph);
        QVERIFY(shows(OrvikForm::kClosePressed));
        QTest::mouseRelease(window, Qt::LeftButton, {}, onGlyph);
    }

    void closeButton_clickRaisesUnloadClick()
    {
        OrvikForm form;
        form.resize(617, 353);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWindow* window = form.windowHandle();
        QSignalSpy unload(&form, &OrvikForm::UnloadClick);
        QSignalSpy faceClick(&form, &OrvikForm::Click);
        const QPoint onGlyph = form.ImgClose()->geometry().center();

        // Pressed on the button, released beside it: no click.
        QTest::mousePress(window, Qt::LeftButton, {}, onGlyph);
        // The button received the press, so the release goes to it as well although the pointer is
        // now outside. It has to look at the position to know that this is no click.
        QTest::mouseRelease(window, Qt::LeftButton, {}, onGlyph + QPoint(20, 20));
        QCOMPARE(unload.count(), 0);

        QTest::mouseClick(window, Qt::LeftButton, {}, onGlyph);
        QCOMPARE(unload.count(), 1);
        // The button keeps its click to itself. A host listening to the face's Click would
        // otherwise react to a closing click too.
        QCOMPARE(faceClick.count(), 0);
    }

    void closeButton_rightOrMiddleClickRaisesNothing_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    // Another button still changes the glyph when pressed, but raises no UnloadClick. The second
    // half holds two buttons at once and checks that the signal waits for the left one's release.
    void closeButton_rightOrMiddleClickRaisesNothing()
    {
        QFETCH(int, button);
        OrvikForm form;
        form.resize(617, 353);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWindow* window = form.windowHandle();
        QSignalSpy unload(&form, &OrvikForm::UnloadClick);
        const QPoint onGlyph = form.ImgClose()->geometry().center();
        QTest::mousePress(window, Qt::MouseButton(button), {}, onGlyph);
        QCOMPARE(form.closeGlyph(), OrvikForm::kClosePressed);
        QTest::mouseRelease(window, Qt::MouseButton(button), {}, onGlyph);
        QCOMPARE(unload.count(), 0);
        // Nor does the other button's release end a left press: the left release does.
        QTest::mousePress(window, Qt::LeftButton, {}, onGlyph);
        QTest::mousePress(window, Qt::MouseButton(button), Qt::NoModifier, onGlyph);
        QTest::mouseRelease(window, Qt::MouseButton(button), {}, onGlyph);
        QCOMPARE(unload.count(), 0);
        QTest::mouseRelease(window, Qt::LeftButton, {}, onGlyph);
        QCOMPARE(unload.count(), 1);
    }

    // Follows a press, a move with the button held, a release and a double click over the face.
    // Positions are multiplied by 15: (300, 200) is reported as 4500 and 3000, and (310, 205) as
    // 4650 and 3075.
    void face_raisesItsMouseEventsInTwips()
    {
        OrvikForm form;
        form.resize(617, 353);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWindow* window = form.windowHandle();
        QSignalSpy down(&form, &OrvikForm::MouseDown);
        QSignalSpy up(&form, &OrvikForm::MouseUp);
        QSignalSpy moved(&form, &OrvikForm::MouseMove);
        QSignalSpy click(&form, &OrvikForm::Click);
        QSignalSpy doubleClick(&form, &OrvikForm::DblClick);

        QTest::mouseMove(window, QPoint(300, 200));
        QCOMPARE(moved.count(), 1);
        // Emptied so that the move made while the button is held is the first entry and can be
        // read at index 0.
        moved.clear();
        QTest::mousePress(window, Qt::RightButton, Qt::ShiftModifier, QPoint(300, 200));
        QCOMPARE(down.count(), 1);
        const auto args = down.at(0).at(0).value<MouseArgs>();
        QCOMPARE(args.button, kRightButton);
        QCOMPARE(args.shift, kShiftMask);
        QCOMPARE(args.x, 4500.0);
        QCOMPARE(args.y, 3000.0);
        QTest::mouseMove(window, QPoint(310, 205));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).value<MouseArgs>().x, 4650.0);
        QTest::mouseRelease(window, Qt::RightButton, {}, QPoint(310, 205));
        QCOMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).value<MouseArgs>().y, 3075.0);
        // The press and release were made with the right button, so the face raises Click for that
        // one as well, unlike the close button.
        QCOMPARE(click.count(), 1);
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(320, 210));
        QCOMPARE(doubleClick.count(), 1);
    }

    void lbJack_leftDragMovesTheWindowWithTheSizeAllPointer()
    {
        QWidget host;
        // Without a window frame, the host's pos() is also the origin of its contents. The
        // conversions between screen and window positions below depend on that.
        host.setWindowFlag(Qt::FramelessWindowHint);
        host.setGeometry(100, 100, 617, 353);
        auto* form = new OrvikForm(&host);
        form->setGeometry(0, 0, 617, 353);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The form is a child here, and this tells the handle which window to move. A drag without
        // it does nothing.
        form->setHwnd(&host);
        QWindow* window = host.windowHandle();
        const QPoint start = host.pos();
        const QPoint pressAt(120, 12);
        const QPoint pressGlobal = host.mapToGlobal(pressAt);

        QTest::mousePress(window, Qt::LeftButton, {}, pressAt);
        QVERIFY(form->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(form->cursor().shape(), Qt::SizeAllCursor);
        // The press by itself must not shift the window; the movement starts with the first
        // pointer move.
        QCOMPARE(host.pos(), start);
        // The offsets are measured from the press, not from the previous move, so an
        // implementation that added them up would miss the second target. After the first move the
        // window has followed by (40, 25), and the second event therefore lies at (10, -8) in the
        // window.
        for (const QPoint offset : {QPoint(40, 25), QPoint(-70, 5), QPoint(13, -60)}) {
            // Each move in the window's coordinates at that moment, so that it lands at the
            // intended point on the screen.
            QTest::mouseMove(window, pressGlobal + offset - host.pos());
            QCOMPARE(host.pos(), start + offset);
            QCOMPARE(form->cursor().shape(), Qt::SizeAllCursor);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, pressGlobal + QPoint(13, -60) - host.pos());
        // The form had no pointer shape of its own before the drag, so the attribute has to be
        // cleared and not merely set to an arrow.
        QVERIFY(!form->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(host.pos(), start + QPoint(13, -60));
        // After the release pointer moves move nothing.
        QTest::mouseMove(window, pressAt + QPoint(30, 30));
        QCOMPARE(host.pos(), start + QPoint(13, -60));
    }

    void lbJack_moveEndsAtAPointerMoveWithoutTheButton()
    {
        // When the window system runs the move it keeps the release to itself; the pointer coming
        // back without the button held ends the move all the same.
        QWidget host;
        host.setWindowFlag(Qt::FramelessWindowHint);
        host.setGeometry(100, 100, 617, 353);
        auto* form = new OrvikForm(&host);
        form->setGeometry(0, 0, 617, 353);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        form->setHwnd(&host);
        const QPoint start = host.pos();
        QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, QPoint(120, 12));
        QVERIFY(form->testAttribute(Qt::WA_SetCursor));
        // Away from the press point by (30, 8), so a form that still took this event as part of
        // the drag would shift the window and fail the position check.
        const QPoint at(150, 20);
        // Built by hand and sent straight to the handle, because its list of held buttons has to
        // be empty while the left button still counts as pressed. The handle starts at the form's
        // corner, so the same point serves in its coordinates.
        QMouseEvent buttonless(QEvent::MouseMove, at, form->LbJack()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                               Qt::NoModifier);
        QCoreApplication::sendEvent(form->LbJack(), &buttonless);
        QVERIFY(!form->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(host.pos(), start);
        // The move has already ended, but Qt still counts the button as held. The release clears
        // that for the tests that follow.
        QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, QPoint(120, 12));
    }

    void lbJack_rightOrMiddlePressNeitherMovesNorChangesThePointer_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    // Checks position and pointer shape after the press, the move and the release, so that a drag
    // starting late or ending wrongly would also be noticed.
    void lbJack_rightOrMiddlePressNeitherMovesNorChangesThePointer()
    {
        QFETCH(Qt::MouseButton, button);
        QWidget host;
        host.setWindowFlag(Qt::FramelessWindowHint);
        host.setGeometry(100, 100, 617, 353);
        auto* form = new OrvikForm(&host);
        form->setGeometry(0, 0, 617, 353);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        form->setHwnd(&host);
        QSignalSpy faceDown(form, &OrvikForm::MouseDown);
        QWindow* window = host.windowHandle();
        const QPoint start = host.pos();

        QTest::mousePress(window, button, {}, QPoint(120, 12));
        QVERIFY(!form->testAttribute(Qt::WA_SetCursor));
        QTest::mouseMove(window, QPoint(170, 52));
        QCOMPARE(host.pos(), start);
        QVERIFY(!form->testAttribute(Qt::WA_SetCursor));
        QTest::mouseRelease(window, button, {}, QPoint(170, 52));
        QCOMPARE(host.pos(), start);
        QVERIFY(!form->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(faceDown.count(), 0); // the handle takes its presses itself
    }

    // The form is itself a window here, but setHwnd has not been called. The handle must not fall
    // back to moving the form.
    void lbJack_leftPressWithoutAWindowDoesNothing()
    {
        OrvikForm form;
        form.resize(617, 353);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint start = form.pos();
        QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(120, 12));
        QVERIFY(!form.testAttribute(Qt::WA_SetCursor));
        QTest::mouseMove(form.windowHandle(), QPoint(170, 52));
        QCOMPARE(form.pos(), start);
        QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(170, 52));
    }

    // The pointer belongs to the button from construction on, so no window has to be shown. The
    // hot spot matches the opaque fingertip pixel at (5, 0) checked in the artwork.
    void closeButton_showsTheHandPointer()
    {
        OrvikForm form;
        const QCursor cursor = form.ImgClose()->cursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), QPoint(5, 0));
        QCOMPARE(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/skin/cursor101.png")).convertToFormat(QImage::Format_ARGB32));
    }

    void targetRegion_ofMinimumSizeHasRoundedCornersOfFivePixels_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        // Each corner leaves out its corner pixel and the two next to it on the edges.
        const QList<QPoint> cut{{0, 0},  {1, 0},  {0, 1},  {116, 0},  {115, 0},  {116, 1},
                                {0, 72}, {1, 72}, {0, 71}, {116, 72}, {115, 72}, {116, 71}};
        // The direct neighbours of the pixels cut away, such as (2, 0), (1, 1) and (0, 2) at the
        // top left, followed by points on the edges and inside. They fail if the corners are cut
        // too deeply.
        const QList<QPoint> kept{{2, 0},  {1, 1},  {0, 2},    {114, 0},  {115, 1},  {116, 2},
                                 {2, 72}, {1, 71}, {0, 70},   {114, 72}, {115, 71}, {116, 70},
                                 {58, 0}, {0, 36}, {116, 36}, {58, 72},  {58, 36},  {3, 3}};
        // One step outside each side, where column 117 and row 73 are the first beyond the region.
        const QList<QPoint> beyond{{117, 36}, {58, 73}, {-1, 36}, {58, -1}, {117, 73}};
        for (const QPoint p : cut)
            QTest::addRow("cut %d,%d", p.x(), p.y()) << p << false;
        for (const QPoint p : kept)
            QTest::addRow("kept %d,%d", p.x(), p.y()) << p << true;
        for (const QPoint p : beyond)
            QTest::addRow("beyond %d,%d", p.x(), p.y()) << p << false;
    }
    void targetRegion_ofMinimumSizeHasRoundedCornersOfFivePixels()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        // The size is in twips: 1750 / 15 is 116.67 and 1100 / 15 is 73.33, which become 117 and
        // 73 pixels. The corner value is in pixels.
        const QRegion region = OrvikForm::targetRegion(1750, 1100, 5);
        QCOMPARE(region.boundingRect(), QRect(0, 0, 117, 73));
        QCOMPARE(region.contains(point), inside);
    }

    void targetRegion_leavesOutTwelvePixels()
    {
        const QRegion region = OrvikForm::targetRegion(1750, 1100, 5);
        int area = 0;
        // The rectangles of a QRegion don't overlap, so their areas can be added up. The sum must
        // be 8541 - 12 = 8529, which rules out holes that the single points above would miss.
        for (const QRect& r : region)
            area += r.width() * r.height();
        QCOMPARE(area, 117 * 73 - 12);
    }

    // The last column is the number of pixels left. Corner values 0 and 1 cut nothing from 60, 2
    // cuts one pixel per corner and leaves 56, and 5 cuts three and leaves 48. A corner larger
    // than the height is allowed, and an empty or negative size gives an empty region.
    void roundRectRegion_edgeCases_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("corner");
        QTest::addColumn<int>("area");
        QTest::newRow("no corner") << 10 << 6 << 0 << 60;
        QTest::newRow("corner 1") << 10 << 6 << 1 << 60;
        QTest::newRow("corner 2 cuts the corner pixels") << 10 << 6 << 2 << 56;
        QTest::newRow("corner 5") << 10 << 6 << 5 << 48;
        QTest::newRow("corner as high as the rectangle") << 10 << 5 << 9 << 50 - 4 * (3 + 2);
        QTest::newRow("empty width") << 0 << 6 << 5 << 0;
        QTest::newRow("negative height") << 10 << -3 << 5 << 0;
    }
    void roundRectRegion_edgeCases()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, corner);
        QFETCH(int, area);
        const QRegion region = roundRectRegion(width, height, corner);
        int counted = 0;
        // Scans one pixel beyond the rectangle on each side, so a region that reaches too far is
        // counted too large.
        for (int y = -1; y <= height; ++y) {
            for (int x = -1; x <= width; ++x)
                counted += region.contains(QPoint(x, y)) ? 1 : 0;
        }
        QCOMPARE(counted, area);
        if (area > 0) {
            QCOMPARE(region.boundingRect(), QRect(0, 0, width, height));
            // Symmetric left to right and top to bottom.
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // The mirrored column is width - 1 - x: at width 10, column 0 pairs with
                    // column 9. Equal area alone would not show a cut that is lopsided.
                    QCOMPARE(region.contains(QPoint(x, y)), region.contains(QPoint(width - 1 - x, y)));
                    QCOMPARE(region.contains(QPoint(x, y)), region.contains(QPoint(x, height - 1 - y)));
                }
            }
        }
    }

    void hostControls_sitOnTheFaceAndTheCloseButtonStaysOnTop()
    {
        OrvikForm form;
        form.resize(617, 353);
        auto* control = new QLabel(&form);
        control->setAutoFillBackground(true);
        QPalette red = control->palette();
        red.setColor(QPalette::Window, Qt::red);
        control->setPalette(red);
        control->setGeometry(100, 100, 30, 20);
        // Needed before the second label is added, because that label takes its place from the
        // button's geometry.
        form.setCaption(QStringLiteral("Tintwell")); // places the close button
        // A control of the host's, added later, over the close button: the next repaint brings
        // the button back on top.
        auto* over = new QLabel(&form);
        over->setAutoFillBackground(true);
        over->setPalette(red);
        // Three pixels larger than the button on each side, so that the label would hide it
        // completely if it stayed on top, and still leaves a visible red rim around it.
        over->setGeometry(form.ImgClose()->geometry().adjusted(-3, -3, 3, 3));
        form.show();
        // grab() draws the child widgets along with the form, which is what makes the stacking
        // order visible in the result.
        const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.pixel(110, 110), qRgb(255, 0, 0));
        const QRect glyphPlace = form.ImgClose()->geometry();
        const QImage normal = glyph(OrvikForm::kCloseNormal);
        for (int y = 0; y < glyphPlace.height(); ++y) {
            for (int x = 0; x < glyphPlace.width(); ++x)
                QCOMPARE(shown.pixel(glyphPlace.topLeft() + QPoint(x, y)), normal.pixel(x, y));
        }
        // Two pixels outside the button but within the rim of three. Red here shows that the
        // host's label is still displayed and that the button was merely raised above it.
        QCOMPARE(shown.pixel(glyphPlace.topLeft() - QPoint(2, 2)), qRgb(255, 0, 0));
    }

    // Applies the rounded outline to a widget other than the form, taking the size from that
    // widget. Its size is in pixels, and so is the corner.
    void setRgn_masksTheTarget()
    {
        QWidget target;
        target.resize(200, 90);
        OrvikForm form;
        form.SetRgn(&target, 5);
        QCOMPARE(target.mask(), roundRectRegion(200, 90, 5));
        form.SetRgn(nullptr, 5); // ignored
    }
};

QTEST_MAIN(TestOrvikForm)
#include "test_orvikform.moc"
