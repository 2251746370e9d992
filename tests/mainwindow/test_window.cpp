// The main window as a whole: its layout, start-up, size binding, F1 and shutdown.

#include "windowprobe.h"

#include "skin/orvikform.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

using namespace tintwell;
using namespace tintwell::probe;

// QTest runs each private slot as a test, and feeds a slot that has a "_data" twin one row at a
// time. Each run builds a window of its own, so nothing a test clicks, resizes or commits reaches
// the next one. The controls are reached through WindowProbe.
class TestWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The "control" column is a key into the map built in the test, so a new row needs an entry of
    // the same name there; map::at throws for a name it lacks.
    void layout_placesEveryControlByItsTwips_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("pixels");
        // Twips / 15, relative to each control's container.
        QTest::newRow("lbColor") << u"lbColor"_s << QRect(44, 32, 260, 43);
        QTest::newRow("lbSlot 0") << u"lbSlot0"_s << QRect(45, 83, 20, 19);
        // Slot 9 lies 216 pixels right of slot 0, which is 24 a slot, but slot 10 follows after
        // only 23. Placing the slots by a fixed step of 24 pixels would put slot 10 at 285 and
        // fail the next row.
        QTest::newRow("lbSlot 9") << u"lbSlot9"_s << QRect(261, 83, 20, 19);
        QTest::newRow("lbSlot 10") << u"lbSlot10"_s << QRect(284, 83, 20, 19);
        QTest::newRow("txCol 1") << u"txCol1"_s << QRect(184, 15, 73, 22);
        QTest::newRow("btCopy 1") << u"btCopy1"_s << QRect(260, 13, 28, 22);
        QTest::newRow("scColor 1") << u"scColor1"_s << QRect(192, 24, 100, 16);
        QTest::newRow("opModify 2") << u"opModify2"_s << QRect(224, 80, 69, 16);
        QTest::newRow("btExit") << u"btExit"_s << QRect(208, 304, 65, 25);
        QTest::newRow("pcMain") << u"pcMain"_s << QRect(312, 32, 260, 260);
        QTest::newRow("pcVertical") << u"pcVertical"_s << QRect(581, 32, 22, 260);
        QTest::newRow("opPal 2") << u"opPal2"_s << QRect(504, 296, 71, 13);
    }
    void layout_placesEveryControlByItsTwips()
    {
        QFETCH(QString, control);
        QFETCH(QRect, pixels);
        frmColorPicker window;
        const std::map<QString, QWidget*> controls{
            {QStringLiteral("lbColor"), WindowProbe::lbColor(window)},
            {QStringLiteral("lbSlot0"), WindowProbe::lbSlot(window)[0]},
            {QStringLiteral("lbSlot9"), WindowProbe::lbSlot(window)[9]},
            {QStringLiteral("lbSlot10"), WindowProbe::lbSlot(window)[10]},
            {QStringLiteral("txCol1"), WindowProbe::txCol(window)[1]},
            {QStringLiteral("btCopy1"), WindowProbe::btCopy(window)[1]},
            {QStringLiteral("scColor1"), WindowProbe::scColor(window)[1]},
            {QStringLiteral("opModify2"), WindowProbe::opModify(window)[2]},
            {QStringLiteral("btExit"), WindowProbe::btExit(window)},
            {QStringLiteral("pcMain"), WindowProbe::pcMain(window)},
            {QStringLiteral("pcVertical"), WindowProbe::pcVertical(window)},
            {QStringLiteral("opPal2"), WindowProbe::opPal(window)[2]},
        };
        QCOMPARE(controls.at(control)->geometry(), pixels);
    }

    void controls_carryTheirCaptionsTipsAndSettings()
    {
        frmColorPicker window;
        // The two trailing spaces belong to the caption and are compared too, as in the next two
        // captions.
        QCOMPARE(WindowProbe::btPick(window)->text(), QStringLiteral(u"抓色  "));
        QCOMPARE(WindowProbe::btDialog(window)->text(), QStringLiteral(u"浏览  "));
        QCOMPARE(WindowProbe::btExit(window)->text(), QStringLiteral(u"取消  "));
        QCOMPARE(WindowProbe::btPick(window)->font().pointSize(), 9);
        QCOMPARE(WindowProbe::lbCol(window)[2]->Caption(), QStringLiteral(u"原色:"));
        QCOMPARE(WindowProbe::opModify(window)[1]->text(), QStringLiteral(u"16-进制颜色"));
        QCOMPARE(WindowProbe::opPal(window)[0]->text(), QStringLiteral(u"黑白颜色"));
        QCOMPARE(WindowProbe::pcSmall(window)[1]->toolTip(), QStringLiteral("Invert color"));
        QCOMPARE(WindowProbe::pcVertical(window)->toolTip(), QStringLiteral(u"Shift + 单击鼠标可获取混合色彩"));
        QCOMPARE(WindowProbe::lbRGB(window)[0]->font().family(), QStringLiteral("Arial"));
        QVERIFY(WindowProbe::lbRGB(window)[0]->font().bold());
        for (QScrollBar* bar : WindowProbe::scColor(window)) {
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 255);
            QCOMPARE(bar->pageStep(), 16);
            // Without tracking, a dragged bar emits valueChanged when it is released, not on each
            // step of the drag.
            QVERIFY(!bar->hasTracking());
        }
        QCOMPARE(WindowProbe::lbColor(window)->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(WindowProbe::lbSlot(window)[0]->cursor().hotSpot(), QPoint(16, 16));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    }

    // Radio buttons exclude one another only within their group. A click on a palette option must
    // therefore leave the modify option alone, and the reverse, while the click on opModify 1 must
    // still uncheck opModify 0. The first check relies on opModify 0 being checked in a new
    // window.
    void optionGroups_areIndependent()
    {
        frmColorPicker window;
        WindowProbe::opPal(window)[2]->click();
        QVERIFY(WindowProbe::opModify(window)[0]->isChecked());
        WindowProbe::opModify(window)[1]->click();
        QVERIFY(WindowProbe::opPal(window)[2]->isChecked());
        QVERIFY(!WindowProbe::opModify(window)[0]->isChecked());
    }

    // Renders the window into an image and counts, for each option button, the pixels that differ
    // from the window colour outside the indicator and the caption. A button that filled its own
    // background in another shade would show up as such a patch.
    void optionButtons_sitOnTheWindowColourAsTheFramesDo()
    {
        frmColorPicker window;
        // Format_RGB32 gives every pixel full alpha, as QColor::rgb() does, so the two can be
        // compared as plain numbers. Positions are looked up in widget coordinates, which match
        // the image's pixels at a device pixel ratio of 1.
        const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The expected colour is the palette's Base role, not its Window role.
        const QRgb windowColour = QApplication::palette().color(QPalette::Base).rgb();
        // The frames show the window colour in their empty corners.
        for (QWidget* frame : {WindowProbe::Frame1(window), WindowProbe::Frame2(window)})
            QCOMPARE(QColor(shown.pixel(frame->mapTo(&window, QPoint(1, 1)))), QColor(windowColour));
        QList<QRadioButton*> options(WindowProbe::opModify(window).begin(), WindowProbe::opModify(window).end());
        options.append(QList<QRadioButton*>(WindowProbe::opPal(window).begin(), WindowProbe::opPal(window).end()));
        for (QRadioButton* option : options) {
            // Everything of the button but its round indicator and its caption's glyphs.
            QStyleOptionButton style;
            // initFrom copies the widget's general state, such as rectangle, font metrics and
            // direction, but not the caption, which is set separately.
            style.initFrom(option);
            style.text = option->text();
            const QRect indicator = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option);
            const QRect contents = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
            // The contents rectangle can be wider than the text, so the area left out is narrowed
            // to where the caption is drawn. Otherwise a patch to the right of a short caption
            // would go unnoticed.
            const QRect caption = option->style()->itemTextRect(option->fontMetrics(), contents,
                                                                Qt::AlignLeft | Qt::AlignVCenter, true, option->text());
            int patch = 0;
            for (int y = 0; y < option->height(); ++y) {
                for (int x = 0; x < option->width(); ++x) {
                    const QPoint p(x, y);
                    // The caption's rectangle grows by one pixel on each side, because smoothed
                    // glyph edges can spill just past it.
                    if (indicator.contains(p) || caption.adjusted(-1, -1, 1, 1).contains(p))
                        continue;
                    if (shown.pixel(option->mapTo(&window, p)) != windowColour)
                        ++patch;
                }
            }
            QVERIFY2(patch == 0,
                     qPrintable(
                         QStringLiteral("%1: %2 pixels off the window colour, e.g. %3")
                             .arg(option->text())
                             .arg(patch)
                             .arg(QColor(shown.pixel(option->mapTo(&window, QPoint(option->width() - 1, 0)))).name())));
        }
    }

    void webListAndItsLabel_areNeverVisible()
    {
        frmColorPicker window;
        QVERIFY(!WindowProbe::cbWeb(window)->isVisible());
        QVERIFY(!WindowProbe::Label2(window)->isVisible());
        commit(window, rgb(255, 0, 0));
        QVERIFY(!WindowProbe::cbWeb(window)->isVisible());
        QCOMPARE(WindowProbe::Label2(window)->text(), QStringLiteral("IE:"));
    }

    void swatches_standInARowAgainstTheRightEdge()
    {
        frmColorPicker window;
        // Positions are taken from the field's inner corner, so the width of its frame does not
        // matter. The swatches then start at x 224, 232, 240 and 248, one pixel above the inner
        // area.
        const QPoint inner = WindowProbe::lbColor(window)->contentsRect().topLeft();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(WindowProbe::pcSmall(window)[i]->pos() - inner, QPoint(224 + 8 * i, -1));
    }

    void window_isCentredByItsDesignedSizeAndBoundToTheSkin()
    {
        frmColorPicker window;
        // 9250 / 15 is 616.67, which becomes 617, and 5295 / 15 is exactly 353.
        QCOMPARE(window.size(), QSize(617, 353)); // 9250 x 5295 twips
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The position is worked out from 616 x 352, one pixel less each way than the window's
        // size. On a 1920 x 1080 screen that gives (652, 364), where 617 x 353 would give (651,
        // 363) by integer division.
        QCOMPARE(window.pos(), QPoint((screen.width() - 616) / 2, (screen.height() - 352) / 2));
        QCOMPARE(WindowProbe::OrvikForm1(window)->pos(), QPoint(0, 0));
        window.resize(800, 200);
        // The size may be restored only after resize() has returned, so QTRY_COMPARE keeps the
        // event loop running until it matches or times out.
        QTRY_COMPARE(window.size(), QSize(617, 353));
        // setFixedWidth sets both the minimum and the maximum width to 300. Getting back to 617
        // therefore takes lifting those limits as well as resizing.
        window.setFixedWidth(300);
        QTRY_COMPARE(window.size(), QSize(617, 353));
    }

    // Presses F1 in a text box, a button and a scroll bar, kinds of control that treat keys
    // differently, and expects one information box for each press.
    void f1_showsTheInformationBoxFromAnyControl()
    {
        frmColorPicker window;
        QStringList shownTitles;
        QString shownText;
        // Replacing the callback records what would be shown and keeps a real box from waiting for
        // the user. Titles pile up, one for each call, while only the last text is kept.
        window.showInformation = [&](const QString& title, const QString& text) {
            shownTitles << title;
            shownText = text;
        };
        window.activateWindow();
        // A control gets the keyboard focus only in an active window, so the test waits for
        // activation before it calls setFocus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (QWidget* focus :
             {static_cast<QWidget*>(WindowProbe::txCol(window)[1]), static_cast<QWidget*>(WindowProbe::btPick(window)),
              static_cast<QWidget*>(WindowProbe::scColor(window)[2])}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_F1);
        }
        QCOMPARE(shownTitles, (QStringList{u"Tintwell"_s, u"Tintwell"_s, u"Tintwell"_s}));
        QCOMPARE(shownText.split(QLatin1Char('\n')).size(), 4);
        QVERIFY(shownText.startsWith(QStringLiteral("Tintwell")));
        // Another function key must not open the box, so the count stays at three.
        QTest::keyClick(WindowProbe::txCol(window)[1], Qt::Key_F2);
        QCOMPARE(shownTitles.size(), 3);
    }

    void closing_endsTheProgram_data()
    {
        QTest::addColumn<int>("path");
        QTest::newRow("exit button") << 0;
        QTest::newRow("skin close") << 1;
        QTest::newRow("system close") << 2;
    }
    void closing_endsTheProgram()
    {
        QFETCH(int, path);
        frmColorPicker window;
        // A zero timer fires once exec() is running. Closing the window before that would ask a
        // loop to quit that had not started yet.
        QTimer::singleShot(0, &window, [&] {
            switch (path) {
            case 0: WindowProbe::btExit(window)->click(); break;
            // Emits the skin's signal directly, so this row tests what the window does on it, not
            // the click that leads to it.
            case 1: Q_EMIT WindowProbe::OrvikForm1(window)->UnloadClick(); break;
            default: window.close(); break;
            }
        });
        // A program that did not end would leave the loop running until this fallback.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
        // A normal quit returns 0, while the fallback makes exec() return 99 and so fails the
        // comparison instead of hanging.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
