// The swatches, the large field, copying, the depth options, the colour dialog and the blend bar,
// through the real widgets.

#include "windowprobe.h"

#include "mainwindow/noticebar.h"
#include "palette/blendbar.h"
#include "surface/screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

using namespace tintwell;
using namespace tintwell::probe;

namespace {

// Press and release go out as two events with the same button and modifiers, at a point 4 pixels
// inside the swatch. Indices follow the swatch row: 0 current colour, 1 its inverse, 2 white, 3
// black.
void pressSwatch(frmColorPicker& window, int index, Qt::MouseButton button, Qt::KeyboardModifiers keys)
{
    QTest::mousePress(WindowProbe::pcSmall(window)[index], button, keys, QPoint(4, 4));
    QTest::mouseRelease(WindowProbe::pcSmall(window)[index], button, keys, QPoint(4, 4));
}

} // namespace

// Each test builds its own frmColorPicker, so colour, depth and blend bar start afresh, while the
// clipboard and the mouse pointer are shared by the whole process. A ColorValue keeps red in its
// lowest byte: rgb(255, 0, 0) is 255 and rgb(0, 255, 0) is 65280.
class TestInputHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void swatch_shiftAloneBlendsAnyOtherStateCommits_data()
    {
        // Modifiers and buttons travel as plain ints and are cast back to the Qt types in the test
        // body.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("blends");
        QTest::newRow("shift") << int(Qt::ShiftModifier) << int(Qt::LeftButton) << true;
        QTest::newRow("shift, right button") << int(Qt::ShiftModifier) << int(Qt::RightButton) << true;
        QTest::newRow("ctrl+shift") << int(Qt::ShiftModifier | Qt::ControlModifier) << int(Qt::LeftButton) << false;
        QTest::newRow("alt+shift") << int(Qt::ShiftModifier | Qt::AltModifier) << int(Qt::LeftButton) << false;
        QTest::newRow("none") << 0 << int(Qt::LeftButton) << false;
        QTest::newRow("right") << 0 << int(Qt::RightButton) << false;
        QTest::newRow("middle") << 0 << int(Qt::MiddleButton) << false;
    }
    void swatch_shiftAloneBlendsAnyOtherStateCommits()
    {
        QFETCH(int, modifiers);
        QFETCH(int, button);
        QFETCH(bool, blends);
        frmColorPicker window;
        const ColorValue red = rgb(255, 0, 0);
        commit(window, red);
        // Black becomes the committed colour in every row, so the blend bar from red to black is
        // what tells a Shift press from the others.
        pressSwatch(window, 3, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers)); // black
        QCOMPARE(window.state().committed(), kBlack);
        QCOMPARE(texts(window).at(1), QStringLiteral("#000000"));
        QCOMPARE(showsBlend(window, red, kBlack), blends);
        // The blend must leave the normal pointer behind, not a busy one.
        QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
    }

    void swatches_commitCurrentInverseWhiteAndBlack()
    {
        frmColorPicker window;
        commit(window, rgb(10, 20, 30));
        // Pressing the current colour leaves it as it was, so the next press still inverts
        // 10,20,30: 255-10, 255-20 and 255-30 give 245,235,225.
        pressSwatch(window, 0, Qt::LeftButton, {});
        QCOMPARE(window.state().committed(), rgb(10, 20, 30));
        pressSwatch(window, 1, Qt::LeftButton, {});
        QCOMPARE(window.state().committed(), rgb(245, 235, 225));
        pressSwatch(window, 2, Qt::LeftButton, {});
        QCOMPARE(window.state().committed(), kWhite);
        pressSwatch(window, 3, Qt::LeftButton, {});
        QCOMPARE(window.state().committed(), kBlack);
    }

    void pressOnTheBar_takesTheBlendColourAndErasesTheBar()
    {
        frmColorPicker window;
        commit(window, kWhite);
        pressSwatch(window, 3, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(showsBlend(window, kWhite, kBlack));
        // Row 3 lies in the bar itself, while row 26, used in the ruler test, lies below it. The
        // middle button shows that the choice of button does not matter here.
        QTest::mouseClick(WindowProbe::lbColor(window), Qt::MiddleButton, {},
                          at(*WindowProbe::lbColor(window), 100, 3));
        // The expected colour depends on the depth in force, so it is worked out with the window's
        // own depth and not written as a constant.
        const ColorValue blend = blendColumnColor(100, kWhite, kBlack, window.state().depth());
        QCOMPARE(window.state().committed(), blend);
        QCOMPARE(shown(window), blend);
        QCOMPARE(WindowProbe::lbColor(window)->Point(0, 3), blend); // the refresh erased the bar
    }

    void pressOnTheRuler_takesTheInvertedPixel()
    {
        frmColorPicker window;
        commit(window, kBlack);
        pressSwatch(window, 2, Qt::LeftButton, Qt::ShiftModifier);
        QTest::mouseClick(WindowProbe::lbColor(window), Qt::LeftButton, {}, at(*WindowProbe::lbColor(window), 10, 26));
        // Subtracting from white inverts all three channels at once. No byte exceeds 255, so
        // nothing is borrowed from the next one: white minus rgb(10, 20, 30) is rgb(245, 235,
        // 225).
        QCOMPARE(window.state().committed(), kWhite - blendColumnColor(10, kBlack, kWhite, window.state().depth()));
    }

    void pressOnAPlainField_commitsTheQuantisedColour()
    {
        frmColorPicker window;
        WindowProbe::opModify(window)[2]->click();
        commit(window, rgb(204, 0, 0));
        // The second commit sets the two values apart: state holds 210 while the field shows 204,
        // which is 4 * 51. Without it the press would commit what was already committed and the
        // test could not fail.
        commit(window, rgb(210, 0, 0)); // committed unquantised, shown as 204
        QTest::mouseClick(WindowProbe::lbColor(window), Qt::LeftButton, Qt::ControlModifier,
                          at(*WindowProbe::lbColor(window), 50, 10));
        QCOMPARE(window.state().committed(), rgb(204, 0, 0));
    }

    void pressOnTheFieldsBorder_goesNowhere()
    {
        frmColorPicker window;
        commit(window, rgb(7, 8, 9));
        // This point is in raw widget coordinates, not passed through at(), so it lands on the
        // frame outside the drawn pixels.
        QTest::mouseClick(WindowProbe::lbColor(window), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(window.state().committed(), rgb(7, 8, 9));
    }

    void depthOptions_changeNothingShownButTheNextColour()
    {
        frmColorPicker window;
        // 203 and 100 are multiples of neither 8 nor 51, so the texts would change if choosing a
        // depth requantised the current colour.
        commit(window, rgb(203, 100, 1));
        const QStringList before = texts(window);
        WindowProbe::opModify(window)[1]->click();
        QCOMPARE(window.state().depth(), std::int16_t(8));
        QCOMPARE(texts(window), before);
        QCOMPARE(window.state().committed(), rgb(203, 100, 1));
        WindowProbe::opModify(window)[2]->click();
        QCOMPARE(window.state().depth(), std::int16_t(51));
        QCOMPARE(texts(window), before);
        commit(window, rgb(254, 205, 50));
        // At depth 51 the channels become multiples of 51: 254 gives 255, 205 gives 204, and 50
        // gives 0 although 51 is nearer. Do not take this for rounding to the nearest step.
        QCOMPARE(texts(window).at(2), QStringLiteral("255,204,0"));
        WindowProbe::opModify(window)[0]->click();
        QCOMPARE(window.state().depth(), std::int16_t(1));
    }

    void copy_putsTheBoxsCurrentTextOnTheClipboard()
    {
        frmColorPicker window;
        // A known other text goes in first, so that the check below cannot pass on something left
        // on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        // "1,2" is no complete colour. Copying must take the box's text as it stands, without
        // parsing it or putting the colour's own text back.
        WindowProbe::txCol(window)[2]->setText(QStringLiteral("1,2")); // typed, not applied
        QTest::mouseClick(WindowProbe::btCopy(window)[2], Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,2"));
        // The label beside a box copies as its button does. Box 1 was not touched, so it still
        // holds the starting white.
        QTest::mouseClick(WindowProbe::lbCol(window)[1], Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#FFFFFF"));
        WindowProbe::btCopy(window)[0]->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("16777215"));
        QCOMPARE(WindowProbe::txCol(window)[2]->text(), QStringLiteral("1,2"));
    }

    void copyThatFails_saysSoAndChangesNothing()
    {
        frmColorPicker window;
        int attempts = 0;
        // This stands in for the clipboard writer and reports failure. The count shows that one
        // click makes one attempt, with no retry.
        window.writeClipboard = [&](const QString&) {
            ++attempts;
            return false;
        };
        const QStringList before = texts(window);
        WindowProbe::btCopy(window)[1]->click();
        QCOMPARE(attempts, 1);
        QVERIFY(WindowProbe::noticeBar(window)->isVisible());
        QCOMPARE(
            WindowProbe::noticeBar(window)->text(),
            QStringLiteral(u"无法复制：剪贴板不可用 (The colour was not copied: the clipboard is not available.)"));
        QCOMPARE(texts(window), before);
    }

    void dialog_opensAtTheShownColourAndCommitsTheChoice()
    {
        frmColorPicker window;
        WindowProbe::opModify(window)[2]->click();
        commit(window, rgb(204, 0, 0));
        // With 204 shown and 210 committed, the dialog's starting colour reveals which of the two
        // it was given.
        commit(window, rgb(210, 0, 0)); // shown 204, committed 210
        QColor offered;
        // The replacement answers at once, so no modal dialog opens and blocks the test. It also
        // records the colour it was offered.
        window.chooseColor = [&](const QColor& initial, QWidget*) -> std::optional<QColor> {
            offered = initial;
            return QColor(10, 120, 254);
        };
        WindowProbe::btDialog(window)->click();
        QCOMPARE(offered, QColor(204, 0, 0));
        // Shown quantised; the bars moved, so the shown colour is the committed one.
        QCOMPARE(shown(window), rgb(0, 102, 255));
        QCOMPARE(window.state().committed(), rgb(0, 102, 255));
    }

    void dialogCancelled_changesNothing()
    {
        frmColorPicker window;
        commit(window, rgb(1, 2, 3));
        // An empty optional is how the chooser reports a cancelled dialog.
        window.chooseColor = [](const QColor&, QWidget*) -> std::optional<QColor> { return std::nullopt; };
        // Comparing the whole image catches a redraw that leaves the committed colour and the
        // texts alone.
        const QImage field = WindowProbe::lbColor(window)->image();
        WindowProbe::btDialog(window)->click();
        QCOMPARE(window.state().committed(), rgb(1, 2, 3));
        QCOMPARE(WindowProbe::lbColor(window)->image(), field);
        QCOMPARE(texts(window).at(2), QStringLiteral("1,2,3"));
    }

    void blend_showsTheSecondColourAndStaysUntilTheNextRefresh()
    {
        frmColorPicker window;
        commit(window, rgb(255, 0, 0));
        // The first argument is the left end of the blend and the second the right end, which also
        // becomes the committed colour.
        WindowProbe::ShowGradient(window, window.state().committed(), rgb(0, 0, 255));
        QCOMPARE(window.state().committed(), rgb(0, 0, 255));
        QCOMPARE(texts(window).at(1), QStringLiteral("#0000FF"));
        QVERIFY(showsBlend(window, rgb(255, 0, 0), rgb(0, 0, 255)));
        QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
        commit(window, rgb(0, 255, 0));
        // Row 2 belongs to the bar, so finding plain green there shows that the commit painted
        // over it.
        QCOMPARE(WindowProbe::lbColor(window)->Point(0, 2), rgb(0, 255, 0));
    }

    void blendWithANegativeColour_drawsNothing()
    {
        frmColorPicker window;
        commit(window, rgb(3, 4, 5));
        const QImage field = WindowProbe::lbColor(window)->image();
        // Each end is tried as the negative one, since a check on one argument alone would let the
        // other through.
        WindowProbe::ShowGradient(window, -1, kWhite);
        WindowProbe::ShowGradient(window, kWhite, -1);
        QCOMPARE(WindowProbe::lbColor(window)->image(), field);
        QCOMPARE(window.state().committed(), rgb(3, 4, 5));
        // An early return must not leave an override cursor set.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void blendFromAColourAboveTheRange_blendsFromItsLowBits()
    {
        frmColorPicker window;
        commit(window, rgb(9, 9, 9));
        // 16777216 is 2^24, one above white, so the low 24 bits are still 9,9,9. The value is set
        // on the state directly because it has to stay out of range until the blend reads it.
        window.state().setCommitted(16777216 + rgb(9, 9, 9)); // typed in, no bar moved
        pressSwatch(window, 2, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(showsBlend(window, rgb(9, 9, 9), kWhite));
    }
};

QTEST_MAIN(TestInputHandlers)
#include "test_inputhandlers.moc"
