// The display refresh through the real widgets: what every element shows, when the committed
// colour changes, and which grid marks the nested refreshes leave.

#include "windowprobe.h"

using namespace tintwell;
using namespace tintwell::probe;

// Sets colours through commit(), through direct calls on the window's state and through the
// widgets themselves, then compares texts, bars, swatches, web list and palette grid with the
// committed colour. A refresh sets the red, green and blue bars from the colour it is given, and a
// bar that moves commits what the bars show and refreshes again, nested in the first. The
// committed colour therefore follows ShowColors() only when a bar moves, and several tests set the
// bars up first to get one case or the other. Each test builds its own window, so none depends on
// another's order.
class TestRefresh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startup_showsWhiteEverywhereWithTheStandardGridUnmarked()
    {
        frmColorPicker window;
        QCOMPARE(window.state().committed(), kWhite);
        QCOMPARE(shown(window), kWhite);
        QCOMPARE(texts(window), (QStringList{u"16777215"_s, u"#FFFFFF"_s, u"255,255,255"_s}));
        QCOMPARE(bars(window), (QList<int>{255, 255, 255}));
        QCOMPARE(WindowProbe::lbRGB(window)[0]->BackColor(), rgb(255, 0, 0));
        QCOMPARE(WindowProbe::lbRGB(window)[1]->BackColor(), rgb(0, 255, 0));
        QCOMPARE(WindowProbe::lbRGB(window)[2]->BackColor(), rgb(0, 0, 255));
        QCOMPARE(WindowProbe::pcSmall(window)[0]->BackColor(), kWhite);
        QCOMPARE(WindowProbe::pcSmall(window)[1]->BackColor(), kBlack);
        QCOMPARE(WindowProbe::cbWeb(window)->currentText(), QStringLiteral("white"));
        // The count includes the entry at index 0, which stands for colours without a web name, so
        // 140 names remain.
        QCOMPARE(WindowProbe::cbWeb(window)->count(), 141);
        QVERIFY(WindowProbe::opPal(window)[1]->isChecked());
        QVERIFY(WindowProbe::opModify(window)[0]->isChecked());
        QCOMPARE(window.state().depth(), std::int16_t(1));
        // A marked cell is outlined in white and the others in black, so black throughout means
        // that no cell is marked.
        for (int k = 0; k < kStandardPaletteCount; ++k)
            QCOMPARE(standardOutline(window, k), kBlack);
        QCOMPARE(WindowProbe::pcMain(window)->Point(WindowProbe::pcMain(window)->ScaleWidth() / 32,
                                                    WindowProbe::pcMain(window)->ScaleHeight() / 28),
                 kWhite);
    }

    void cyan_selectsAquaAndMagentaSelectsFuchia_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("item");
        QTest::newRow("cyan") << rgb(0, 255, 255) << u"aqua"_s;
        QTest::newRow("magenta") << rgb(255, 0, 255) << u"fuchia"_s;
        QTest::newRow("darkseagreen as listed") << rgb(143, 188, 139) << u"darkseagreen"_s;
        // The lookup is exact: a blue of 143 instead of the listed 139 finds no name, and the list
        // falls back to its entry for unnamed colours.
        QTest::newRow("darkseagreen as standard") << rgb(143, 188, 143) << u"[not in the list]"_s;
        QTest::newRow("grey") << rgb(128, 128, 128) << u"gray"_s;
    }
    void cyan_selectsAquaAndMagentaSelectsFuchia()
    {
        QFETCH(int, colour);
        QFETCH(QString, item);
        frmColorPicker window;
        commit(window, colour);
        QCOMPARE(WindowProbe::cbWeb(window)->currentText(), item);
        QCOMPARE(window.state().committed(), colour);
    }

    // The bars move one after another, red first. From 0,51,0 the red bar gives 255,51,0 and
    // refreshes, then the green bar gives 255,0,0. The mark that stays is the one of the step in
    // between, so a change in the order of the bars would change the marked cell.
    void enteringRedFromDarkGreen_leavesTheIntermediateColourMarked()
    {
        frmColorPicker window;
        commit(window, rgb(0, 51, 0));
        WindowProbe::txCol(window)[2]->setText(QStringLiteral("255,0,0"));
        WindowProbe::txCol(window)[2]->setFocus();
        QTest::keyClick(WindowProbe::txCol(window)[2], Qt::Key_Return);
        QCOMPARE(window.state().committed(), rgb(255, 0, 0));
        QCOMPARE(WindowProbe::cbWeb(window)->currentText(), QStringLiteral("red"));
        // The nested refresh for red 255, green 51 (no web name) drew the marks; the refreshes for
        // red, a web colour, left them.
        const int intermediate = standardIndexOf(rgb(255, 51, 0));
        QVERIFY(intermediate >= 0);
        for (int k = 0; k < kStandardPaletteCount; ++k)
            QCOMPARE(standardOutline(window, k), k == intermediate ? kWhite : kBlack);
    }

    // The typed 123 serves as a tracer: a refresh would replace it with 197121, the decimal text
    // of 1,2,3. The low 24 bits of -1 are white and those of -16777216 are black, so the sign has
    // to be tested before the value is cut to its low bits.
    void negativeColour_changesNothing()
    {
        frmColorPicker window;
        commit(window, rgb(1, 2, 3));
        WindowProbe::txCol(window)[0]->setText(QStringLiteral("123")); // typed, not applied
        const QImage field = WindowProbe::lbColor(window)->image();
        window.state().ShowColors(-1);
        window.state().ShowColors(-16777216);
        QCOMPARE(WindowProbe::txCol(window)[0]->text(), QStringLiteral("123"));
        QCOMPARE(WindowProbe::lbColor(window)->image(), field);
        QCOMPARE(window.state().committed(), rgb(1, 2, 3));
    }

    // The committed 99,99,99 differs from the bars on purpose, so a commit during the refresh
    // would show. The decimal text has red in its lowest byte: 10 + 20 * 256 + 30 * 65536 =
    // 1971210.
    void refreshThatMovesNoBar_commitsNothingButRewritesTheTexts()
    {
        frmColorPicker window;
        commit(window, rgb(10, 20, 30));
        window.state().setCommitted(rgb(99, 99, 99));
        WindowProbe::txCol(window)[1]->setText(QStringLiteral("#12")); // typed, lost by the refresh
        window.state().ShowColors(rgb(10, 20, 30));
        QCOMPARE(window.state().committed(), rgb(99, 99, 99));
        QCOMPARE(texts(window), (QStringList{u"1971210"_s, u"#0A141E"_s, u"10,20,30"_s}));
    }

    // The bars start at white, so all three move. The second small field shows the complement of
    // the committed colour: 255 less 1, 2 and 3.
    void refreshThatMovesABar_commitsTheShownColour()
    {
        frmColorPicker window;
        window.state().ShowColors(rgb(1, 2, 3)); // a caller that does not commit first
        QCOMPARE(window.state().committed(), rgb(1, 2, 3));
        QCOMPARE(WindowProbe::pcSmall(window)[0]->BackColor(), rgb(1, 2, 3));
        QCOMPARE(WindowProbe::pcSmall(window)[1]->BackColor(), rgb(254, 253, 252));
    }

    // Red 210 falls on level 4 of the 51 steps, which is 204, where the bar already stands. No bar
    // moves, so nothing overwrites the committed 210. The texts follow the bars, while the small
    // fields follow the committed colour and its complement, 255 - 210 = 45.
    void depth51_committingASlotColourKeepsItUnquantised()
    {
        // Red 204 shown and committed at depth 51; a caller commits red 210 first.
        frmColorPicker window;
        WindowProbe::opModify(window)[2]->click();
        commit(window, rgb(204, 0, 0));
        commit(window, rgb(210, 0, 0));
        QCOMPARE(shown(window), rgb(204, 0, 0));
        QCOMPARE(WindowProbe::txCol(window)[0]->text(), QStringLiteral("204"));
        QCOMPARE(window.state().committed(), rgb(210, 0, 0));
        QCOMPARE(WindowProbe::pcSmall(window)[0]->BackColor(), rgb(210, 0, 0));
        QCOMPARE(WindowProbe::pcSmall(window)[1]->BackColor(), rgb(45, 255, 255));
        QCOMPARE(WindowProbe::cbWeb(window)->currentIndex(), 0);
    }

    // Without a commit beforehand, 210 is lost, since it lands on the bar's present level. 255 is
    // level 5, so the bar moves and commits it.
    void depth51_previewWithoutCommit_movesTheBarOnlyForAnotherLevel()
    {
        frmColorPicker window;
        WindowProbe::opModify(window)[2]->click();
        commit(window, rgb(204, 0, 0));
        window.state().ShowColors(rgb(210, 0, 0));
        QCOMPARE(window.state().committed(), rgb(204, 0, 0));
        window.state().ShowColors(rgb(255, 0, 0));
        QCOMPARE(window.state().committed(), rgb(255, 0, 0));
    }

    void viewsRedrawOnlyForTheirKindOfColour()
    {
        frmColorPicker window;
        // Standard view: a colour with a web name leaves the grid as it was.
        commit(window, rgb(0, 0, 51)); // no web name: drawn with its mark
        const QImage marked = WindowProbe::pcMain(window)->image();
        commit(window, rgb(0, 0, 128)); // navy, reached by the blue bar alone
        QCOMPARE(WindowProbe::pcMain(window)->image(), marked);

        // Web view: a colour without a web name leaves the web grid and selects item 0.
        WindowProbe::opPal(window)[2]->click();
        const QImage web = WindowProbe::pcMain(window)->image();
        // On the way from navy the bars pass 1,0,128 and 1,2,128. Neither has a web name, so no
        // nested refresh redraws the web grid either.
        commit(window, rgb(1, 2, 3));
        QCOMPARE(WindowProbe::pcMain(window)->image(), web);
        QCOMPARE(WindowProbe::cbWeb(window)->currentIndex(), 0);
        commit(window, rgb(255, 0, 0));
        QVERIFY(WindowProbe::pcMain(window)->image() != web); // red is marked now
    }

    // The added 16777216 is the first bit above the three colour bytes. When the bars move they
    // commit their own 24-bit colour and the extra bit goes; when they already stand at 1,2,3
    // nothing replaces the committed value.
    void colourAboveTheRange_showsItsLowBits()
    {
        frmColorPicker window;
        commit(window, rgb(0, 0, 0));
        window.state().setCommitted(16777216 + rgb(1, 2, 3));
        window.state().ShowColors(window.state().committed());
        QCOMPARE(shown(window), rgb(1, 2, 3));
        QCOMPARE(window.state().committed(), rgb(1, 2, 3)); // the bars moved and committed it

        commit(window, rgb(1, 2, 3));
        window.state().setCommitted(16777216 + rgb(1, 2, 3));
        window.state().ShowColors(window.state().committed()); // no bar moves: stays above the range
        QCOMPARE(window.state().committed(), 16777216 + rgb(1, 2, 3));
        QCOMPARE(WindowProbe::cbWeb(window)->currentIndex(), 0);
        QCOMPARE(WindowProbe::pcSmall(window)[0]->BackColor(), rgb(1, 2, 3));
    }

    // The page step goes in at the bar, with no ShowColors() call by the test. It adds 16 to
    // green, 100 to 116.
    void scrollBarStep_commitsTheBarsColour()
    {
        frmColorPicker window;
        commit(window, rgb(100, 100, 100));
        WindowProbe::scColor(window)[1]->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(window.state().committed(), rgb(100, 116, 100));
        QCOMPARE(texts(window).at(2), QStringLiteral("100,116,100"));
    }
};

QTEST_MAIN(TestRefresh)
#include "test_refresh.moc"
