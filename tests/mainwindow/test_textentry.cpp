// Typing into the three colour boxes: the key filter, Enter, select-all and bad input.

#include "windowprobe.h"

#include "mainwindow/noticebar.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

using namespace tintwell;
using namespace tintwell::probe;

namespace {

// Types each character as a key press carrying it, as a keyboard layout would deliver it.
void typeText(QLineEdit* box, const QString& text)
{
    // The events carry Qt::Key_unknown, so the character in the text is all a filter can judge by.
    // sendEvent delivers at once and does not take ownership, so events on the stack will do and
    // the box is up to date when the loop ends.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &release);
    }
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The tests build their own windows, so no box or swatch carries over, but the clipboard
// is shared. Box 0 holds the decimal value, box 1 the hex form and box 2 the comma-separated
// channels. A colour is one int with red in the low byte, so rgb(171, 12, 0) is 171 + 12 * 256 =
// 3243.
class TestTextEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A character is judged by itself, not by its place: "##" and "1,2,3,4" stay although neither
    // is a well-formed colour. Making sense of such text is left to Enter.
    void keyFilter_acceptsEachBoxsCharactersOnly_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("digits in decimal") << 0 << u"0123456789"_s << u"0123456789"_s;
        QTest::newRow("letters in decimal") << 0 << u"12ab#,3"_s << u"123"_s;
        QTest::newRow("hex letters both cases") << 1 << u"#aBcDeF"_s << u"#aBcDeF"_s;
        QTest::newRow("g and G in hex") << 1 << u"1g2G3"_s << u"123"_s;
        QTest::newRow("comma only in channel") << 2 << u"1,2,3,4"_s << u"1,2,3,4"_s;
        QTest::newRow("hash not in channel") << 2 << u"#1,a"_s << u"1,"_s;
        QTest::newRow("comma not in hex") << 1 << u"ff,00"_s << u"ff00"_s;
        QTest::newRow("space nowhere") << 2 << u"1, 2"_s << u"1,2"_s;
        QTest::newRow("space not in hex") << 1 << u"# ff"_s << u"#ff"_s;
        QTest::newRow("second hash kept") << 1 << u"##"_s << u"##"_s;
        // Both é and the full-width ２ are refused. Unicode counts ２ as a digit, so a filter built
        // on QChar::isDigit would let it in and fail this row.
        QTest::newRow("non-latin") << 0 << QString::fromUtf8("1é２3") << u"13"_s;
    }
    void keyFilter_acceptsEachBoxsCharactersOnly()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        frmColorPicker window;
        WindowProbe::txCol(window)[box]->setFocus();
        // A new window starts with white written in its boxes, so the old text has to go before
        // the typed characters can be compared.
        WindowProbe::txCol(window)[box]->clear();
        typeText(WindowProbe::txCol(window)[box], typed);
        QCOMPARE(WindowProbe::txCol(window)[box]->text(), kept);
    }

    // Editing keys must get past the filter although they are not colour characters. From "1234"
    // with the cursor at the end, Backspace leaves "123", Left puts the cursor before the 3 and
    // Delete removes it, so "12" remains for Ctrl+A to select.
    void controlKeys_passInEveryBox()
    {
        frmColorPicker window;
        for (QLineEdit* box : WindowProbe::txCol(window)) {
            box->setText(QStringLiteral("1234"));
            box->setCursorPosition(4);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Left);
            QTest::keyClick(box, Qt::Key_Delete);
            QCOMPARE(box->text(), QStringLiteral("12"));
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(box->selectedText(), QStringLiteral("12"));
        }
    }

    void enter_appliesTheBoxAndSelectsItsNewText_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("colour");
        // Hex is read in pairs from the left, red first, and not as one number: "#abc" gives AB,
        // then 0C, and the absent third pair counts as 0. In the same way "#12345" ends in 05. A
        // pair that is not hex, such as GG, counts as 0 while the others still apply.
        QTest::newRow("short hex") << 1 << u"#abc"_s << rgb(171, 12, 0);
        QTest::newRow("hex without hash") << 1 << u"ff8000"_s << rgb(255, 128, 0);
        QTest::newRow("odd hex") << 1 << u"#12345"_s << rgb(0x12, 0x34, 0x05);
        QTest::newRow("bad hex piece") << 1 << u"#GG8000"_s << rgb(0, 128, 0);
        QTest::newRow("pasted spaces") << 2 << u"255, 128, 0"_s << rgb(255, 128, 0);
        QTest::newRow("two parts") << 2 << u"255,255"_s << rgb(255, 255, 0);
        // The parts are weighted by 1, 256 and 65536 and added without clamping, so 256 in the red
        // place carries into green.
        QTest::newRow("channel over 255") << 2 << u"256,0,0"_s << rgb(0, 1, 0);
        // A half goes to the even neighbour: 2.5 becomes 2 here and 3.5 becomes 4 in the decimal
        // box. Rounding halves up would give 3 and fail this row.
        QTest::newRow("fraction rounds to even") << 2 << u"2.5,0,0"_s << rgb(2, 0, 0);
        QTest::newRow("decimal") << 0 << u"33023"_s << rgb(255, 128, 0);
        QTest::newRow("decimal half to even") << 0 << u"3.5"_s << rgb(4, 0, 0);
        // This is one more than white, the largest colour. Too large a value ends as 0 and still
        // counts as applied, so the boxes are rewritten; a negative one leaves them alone.
        QTest::newRow("above the range") << 0 << u"16777216"_s << 0;
        QTest::newRow("overflow") << 0 << u"99999999999"_s << 0;
        QTest::newRow("hex overflow") << 1 << u"#FFFFFF80"_s << 0;
        QTest::newRow("tab skipped") << 0 << u"1\t2"_s << 12;
        QTest::newRow("empty") << 2 << u""_s << 0;
    }
    void enter_appliesTheBoxAndSelectsItsNewText()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(int, colour);
        frmColorPicker window;
        WindowProbe::txCol(window)[box]->setFocus();
        WindowProbe::txCol(window)[box]->setText(text); // pasted text is not filtered
        QTest::keyClick(WindowProbe::txCol(window)[box], Qt::Key_Return);
        QCOMPARE(shown(window), colour);
        // Enter rewrites the box, and setText drops a selection, so the selection has to be made
        // after the rewriting for this to hold.
        QCOMPARE(WindowProbe::txCol(window)[box]->selectedText(), WindowProbe::txCol(window)[box]->text());
        QCOMPARE(WindowProbe::txCol(window)[box]->selectionStart(), 0);
        // The hex box is compared whichever box took the Enter, which shows that the others
        // follow. Red is printed first because it is the low byte.
        QCOMPARE(texts(window).at(1),
                 QString::asprintf("#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16));
    }

    void enterInHexBox_rewritesTheFormInUpperCase()
    {
        frmColorPicker window;
        WindowProbe::txCol(window)[1]->setFocus();
        WindowProbe::txCol(window)[1]->clear();
        // Unlike setText, keyClicks sends real key presses through the filter. The Key_Enter that
        // follows is the keypad's key, which Qt keeps apart from Key_Return.
        QTest::keyClicks(WindowProbe::txCol(window)[1], QStringLiteral("#abc"));
        QTest::keyClick(WindowProbe::txCol(window)[1], Qt::Key_Enter);
        QCOMPARE(texts(window), (QStringList{u"3243"_s, u"#AB0C00"_s, u"171,12,0"_s}));
        QCOMPARE(WindowProbe::txCol(window)[1]->selectedText(), QStringLiteral("#AB0C00"));
        QCOMPARE(window.state().committed(), rgb(171, 12, 0));
    }

    // A negative number is taken as the committed value but not displayed, so committed() and
    // shown() differ until the next valid colour.
    void pastedNegative_leavesTheDisplayAsItWas()
    {
        frmColorPicker window;
        commit(window, rgb(1, 2, 3));
        WindowProbe::txCol(window)[0]->setText(QStringLiteral("-5"));
        QTest::keyClick(WindowProbe::txCol(window)[0], Qt::Key_Return);
        QCOMPARE(shown(window), rgb(1, 2, 3));
        QCOMPARE(WindowProbe::txCol(window)[0]->text(), QStringLiteral("-5"));
        QCOMPARE(window.state().committed(), -5);
        // The swatches keep their colours; a later pick still works.
        QCOMPARE(WindowProbe::pcSmall(window)[0]->BackColor(), rgb(1, 2, 3));
        commit(window, rgb(4, 5, 6));
        QCOMPARE(texts(window).at(2), QStringLiteral("4,5,6"));
    }

    void pastedNegative_leavesTheSwatchesSoAClickOnThemTakesNoUnchosenColour()
    {
        frmColorPicker window;
        // Starting from white gives the swatches known colours: the first white, the second its
        // opposite, black.
        commit(window, kWhite);
        QLineEdit* decimal = WindowProbe::txCol(window)[0];
        decimal->setFocus();
        // With everything selected the paste replaces the old number; otherwise "-5" would be
        // inserted into it.
        decimal->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("-5"));
        QTest::keyClick(decimal, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(decimal->text(), QStringLiteral("-5"));
        QTest::keyClick(decimal, Qt::Key_Return);
        QCOMPARE(window.state().committed(), -5);
        // A press on the panel's white cell shows the colour already shown, so no bar moves and
        // the refresh commits nothing: the swatches keep the last colour committed.
        const QPointF whiteCell = standardCentre(window, standardIndexOf(kWhite));
        QTest::mouseClick(WindowProbe::pcMain(window), Qt::LeftButton, {},
                          at(*WindowProbe::pcMain(window), whiteCell.x(), whiteCell.y()));
        QCOMPARE(shown(window), kWhite);
        QCOMPARE(window.state().committed(), -5);
        QCOMPARE(WindowProbe::pcSmall(window)[0]->BackColor(), kWhite);
        QCOMPARE(WindowProbe::pcSmall(window)[1]->BackColor(), kBlack);
        // A click commits the swatch's own colour, which takes the state from -5 back to white.
        // Had the swatches been repainted from -5, the click would commit a colour nobody chose.
        QTest::mouseClick(WindowProbe::pcSmall(window)[0], Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(window.state().committed(), kWhite);
        QTest::mouseClick(WindowProbe::pcSmall(window)[1], Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(window.state().committed(), kBlack);
    }

    void hugePastedText_isAppliedOrRefused_data()
    {
        // The text is prefix + piece repeated count times + suffix, built only for its own row.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("colour");
        // Counted in characters. Pieces of two characters are repeated half as often, so those
        // rows come out at the same length.
        const int megabyte = 1 << 20;
        QTest::newRow("digits") << 0 << u""_s << u"9"_s << megabyte << u""_s << 0;
        QTest::newRow("zeros then one") << 0 << u""_s << u"0"_s << megabyte << u"1"_s << 1;
        QTest::newRow("hex digits") << 1 << u""_s << u"F"_s << megabyte << u""_s << 0;
        QTest::newRow("channel parts") << 2 << u""_s << u"1,"_s << megabyte / 2 << u""_s << 0;
        // Zero parts add nothing, but the 7 stands far beyond the blue place and makes the value
        // too large, hence 0. In the row of hex zero pieces the extra pairs are all zero, so the
        // colour survives.
        QTest::newRow("zero parts") << 2 << u""_s << u"0,"_s << megabyte / 2 << u"7"_s << 0;
        QTest::newRow("spaces") << 2 << u""_s << u" "_s << megabyte << u"9,9,9"_s << rgb(9, 9, 9);
        const int tenMegabytes = 10 * megabyte;
        QTest::newRow("10 MB digits") << 0 << u""_s << u"9"_s << tenMegabytes << u""_s << 0;
        QTest::newRow("10 MB zeros then one") << 0 << u""_s << u"0"_s << tenMegabytes << u"1"_s << 1;
        QTest::newRow("10 MB tabs then digits") << 0 << u""_s << u"\t"_s << tenMegabytes << u"255"_s << 255;
        QTest::newRow("10 MB hex digits") << 1 << u""_s << u"F"_s << tenMegabytes << u""_s << 0;
        QTest::newRow("10 MB hex zero pieces")
            << 1 << u"#FF8000"_s << u"0"_s << tenMegabytes << u""_s << rgb(255, 128, 0);
        QTest::newRow("10 MB channel parts") << 2 << u""_s << u"1,"_s << tenMegabytes / 2 << u""_s << 0;
        QTest::newRow("10 MB spaces") << 2 << u""_s << u" "_s << tenMegabytes << u"9,9,9"_s << rgb(9, 9, 9);
        QTest::newRow("10 MB non-Latin-1") << 1 << u"#0000FF"_s << u"中"_s << tenMegabytes << u""_s << rgb(0, 0, 255);
    }
    void hugePastedText_isAppliedOrRefused()
    {
        QFETCH(int, box);
        QFETCH(QString, prefix);
        QFETCH(QString, piece);
        QFETCH(int, count);
        QFETCH(QString, suffix);
        QFETCH(int, colour);
        frmColorPicker window;
        // setText goes around the paste limit, so the parser gets the whole text. QLineEdit cuts
        // text at its maxLength, 32767 by default; with that limit the rows whose value sits in
        // the suffix would read 0.
        WindowProbe::txCol(window)[box]->setText(prefix + piece.repeated(count) + suffix);
        QTest::keyClick(WindowProbe::txCol(window)[box], Qt::Key_Return);
        QCOMPARE(shown(window), colour);
        // The pasted text is gone from every box: each holds the written form of what is shown.
        QCOMPARE(texts(window),
                 (QStringList{QString::number(colour),
                              QString::asprintf("#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16),
                              QString::asprintf("%d,%d,%d", colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16)}));
    }

    void paste_putsInItsLeadingPartAndSaysSoWhenTooLong_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("length");
        const int tenMegabytes = 10 << 20;
        QTest::newRow("Ctrl+V, short") << int(Qt::Key_V) << int(Qt::ControlModifier) << 7;
        // A text of exactly the limit goes in whole and without a notice; cutting starts at one
        // character more.
        QTest::newRow("Ctrl+V, at the limit") << int(Qt::Key_V) << int(Qt::ControlModifier) << int(kPasteLimit);
        QTest::newRow("Ctrl+V, 10 MB") << int(Qt::Key_V) << int(Qt::ControlModifier) << tenMegabytes;
        QTest::newRow("Shift+Insert, 10 MB") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << tenMegabytes;
    }
    void paste_putsInItsLeadingPartAndSaysSoWhenTooLong()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, length);
        frmColorPicker window;
        // isVisible() is true only when the parents are shown too, so the notice bar can be tested
        // only in a shown window.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLineEdit* hex = WindowProbe::txCol(window)[1];
        hex->setFocus();
        hex->selectAll();
        // Zeros pad the colour and left() trims to the exact length, so a length of 7 leaves just
        // "#FF8000".
        const QString pasted = (u"#FF8000"_s + u"0"_s.repeated(length)).left(length);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(hex, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const bool cut = length > kPasteLimit;
        QCOMPARE(hex->text(), pasted.left(kPasteLimit));
        QCOMPARE(WindowProbe::noticeBar(window)->isVisible(), cut);
        if (cut) {
            // The notice writes both numbers in the locale's format, possibly with group
            // separators, so the test formats them through QLocale as well.
            QVERIFY2(WindowProbe::noticeBar(window)->text().contains(QLocale().toString(kPasteLimit)),
                     qPrintable(WindowProbe::noticeBar(window)->text()));
            QVERIFY2(WindowProbe::noticeBar(window)->text().contains(QLocale().toString(length)),
                     qPrintable(WindowProbe::noticeBar(window)->text()));
        }
        // What was put in reads as the whole text does: the colour is in its first characters.
        QTest::keyClick(hex, Qt::Key_Return);
        QCOMPARE(shown(window), rgb(255, 128, 0));
    }

    void pasteFromTheBoxsMenu_isCutToo()
    {
        frmColorPicker window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLineEdit* decimal = WindowProbe::txCol(window)[0];
        decimal->setFocus();
        decimal->selectAll();
        QGuiApplication::clipboard()->setText(u"1"_s.repeated(10 << 20));
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), decimal->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(decimal, &request);
        // The menu has to open without blocking, or sendEvent would not return here. The macro
        // keeps the event loop running until the popup is up.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Paste is the menu's sixth entry (Undo, Redo, a line, Cut, Copy, Paste), and the only one
        // that puts the clipboard's text in.
        const QList<QAction*> entries = menu->actions();
        QVERIFY(entries.size() > 5);
        QVERIFY2(entries.at(5)->text().contains(u"Paste"_s), qPrintable(entries.at(5)->text()));
        // Triggered while the menu is open, since a menu may delete itself and the actions it owns
        // once closed.
        entries.at(5)->trigger();
        menu->close();
        QCOMPARE(decimal->text(), u"1"_s.repeated(kPasteLimit));
        QVERIFY(WindowProbe::noticeBar(window)->isVisible());
    }

    void focus_selectsTheWholeText()
    {
        frmColorPicker window;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // QLineEdit by itself selects its text on focus by Tab or shortcut, but not for these two
        // reasons, so the selection must come from the window's own handling.
        WindowProbe::txCol(window)[0]->setFocus(Qt::MouseFocusReason);
        QCOMPARE(WindowProbe::txCol(window)[0]->selectedText(), QStringLiteral("16777215"));
        WindowProbe::txCol(window)[2]->setFocus(Qt::OtherFocusReason);
        QCOMPARE(WindowProbe::txCol(window)[2]->selectedText(), QStringLiteral("255,255,255"));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTextEntry)
#include "test_textentry.moc"
