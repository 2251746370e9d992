// What a copy shows, the "Copy as" menu of the copy buttons, caption labels and large field, and
// the large field's contrast tooltip, through the real widgets.

#include "windowprobe.h"

#include "colormodel/cssforms.h"
#include "mainwindow/copyconfirmation.h"
#include "mainwindow/noticebar.h"
#include "mainwindow/texts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolTip>

using namespace tintwell;
using namespace tintwell::probe;

namespace {

// The context menu as the window system asks for it: a right press, then the menu request.
QMenu* openMenuOn(QWidget* widget, QPoint at)
{
    // The press goes first so that whatever the widget does on a right press has happened before
    // the menu is asked for. The test's mouse events go straight to the widget and bring no menu
    // request with them, hence the one sent by hand.
    QTest::mousePress(widget, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &request);
    QTest::mouseRelease(widget, Qt::RightButton, {}, at);
    // Null when no popup is open or when the open one is no QMenu. The swatch test relies on this
    // null to show that no menu came up.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The expected menu entries for a colour, in the order of kCopyForms. Callers count on that order:
// index 1 is the rgb form and index 2 the hsl form.
QStringList formsOf(ColorValue colour)
{
    QStringList forms;
    for (const CopyForm form : kCopyForms)
        forms << QString::fromStdString(copyFormText(colour, form));
    return forms;
}

// The texts of the entries that copy something, in menu order. The "Copy as" title is the menu's
// first action but no form, so it must be a separator to be left out here; as a plain action it
// would break the comparison with formsOf.
QStringList copyEntries(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator() && !action->menu()) // "Recent colours" is no form to copy
            entries << action->text();
    return entries;
}

void closeMenus()
{
    // Closing one popup can leave another active, such as the menu a submenu came from, so ask
    // again until none is left.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

// Each test builds its own window, so colours, palette choice and a replaced clipboard writer do
// not carry over. The clipboard, the popups and the tooltip belong to the whole application, so
// tests set a known clipboard text first and take menus and tooltips down after use.
class TestCopying : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after a failed test as well. A failed check returns early and could leave a menu open,
    // which the next openMenuOn would take for its own.
    void cleanup() { closeMenus(); }

    void copy_confirmsWhatWasCopiedBesideTheButtonAndGoesAfterTwoSeconds()
    {
        frmColorPicker window;
        commit(window, rgb(0xE3, 0x4C, 0x26));
        CopyConfirmation* confirmation = WindowProbe::copyConfirmation(window);
        QVERIFY(!confirmation->isVisible());
        QTest::mouseClick(WindowProbe::btCopy(window)[1], Qt::LeftButton);
        QVERIFY(confirmation->isVisible());
        QVERIFY(confirmation->text().contains(u"#E34C26"_s));
        QCOMPARE(confirmation->text(), texts::copied(u"#E34C26"_s));
        // Just below the button, within the window.
        const QRect button(WindowProbe::btCopy(window)[1]->mapTo(&window, QPoint(0, 0)),
                           WindowProbe::btCopy(window)[1]->size());
        // QRect::bottom() is the last row inside the button. With that row at 100, the
        // confirmation may start at 100 to 104.
        QVERIFY(confirmation->geometry().top() >= button.bottom());
        QVERIFY(confirmation->geometry().top() <= button.bottom() + 4);
        QVERIFY(window.rect().contains(confirmation->geometry()));
        // The confirmation must not get in the way of work: no modal window to dismiss, and the
        // keyboard focus is not taken.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!confirmation->hasFocus());
        // Still visible after one second, gone within three more. The wide span keeps a slow
        // machine from failing the test, so it does not pin the two seconds exactly.
        QTest::qWait(1000);
        QVERIFY(confirmation->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!confirmation->isVisible(), 3000);
    }

    void confirmation_goesAtTheNextAction_data()
    {
        QTest::addColumn<bool>("key");
        QTest::newRow("mouse press") << false;
        QTest::newRow("key press") << true;
    }
    void confirmation_goesAtTheNextAction()
    {
        QFETCH(bool, key);
        frmColorPicker window;
        // Clicking a caption label copies too, here the r,g,b form. The new window shows white,
        // hence 255,255,255.
        QTest::mouseClick(WindowProbe::lbCol(window)[2], Qt::LeftButton);
        QVERIFY(WindowProbe::copyConfirmation(window)->isVisible());
        QCOMPARE(WindowProbe::copyConfirmation(window)->text(), texts::copied(u"255,255,255"_s));
        // Both actions go to widgets other than the label that was clicked, so the confirmation
        // has to notice input elsewhere in the window.
        if (key)
            QTest::keyClick(WindowProbe::txCol(window)[0], Qt::Key_Left);
        else
            QTest::mousePress(WindowProbe::pcMain(window), Qt::LeftButton, {}, QPoint(30, 30));
        // Checked before the release below, so the press alone must hide the confirmation.
        QVERIFY(!WindowProbe::copyConfirmation(window)->isVisible());
        QTest::mouseRelease(WindowProbe::pcMain(window), Qt::LeftButton, {}, QPoint(30, 30));
    }

    void failedCopy_showsTheNoticeAndNoConfirmation()
    {
        frmColorPicker window;
        // A copy that works comes first, so a confirmation is showing that the failed copy then
        // has to remove.
        QTest::mouseClick(WindowProbe::btCopy(window)[0], Qt::LeftButton);
        QVERIFY(WindowProbe::copyConfirmation(window)->isVisible());
        window.writeClipboard = [](const QString&) { return false; };
        // click() sends no mouse event, unlike QTest::mouseClick, so the old confirmation cannot
        // go merely because of a mouse press. The failed copy itself must hide it.
        WindowProbe::btCopy(window)[1]->click();
        QVERIFY(!WindowProbe::copyConfirmation(window)->isVisible());
        QVERIFY(WindowProbe::noticeBar(window)->isVisible());
        QCOMPARE(WindowProbe::noticeBar(window)->text(), texts::clipboardFailed());
    }

    void copyButtons_tellWhatTheyCopy()
    {
        frmColorPicker window;
        for (int i = 0; i < kTextBoxCount; ++i) {
            QCOMPARE(WindowProbe::btCopy(window)[i]->toolTip(), texts::copyTip(i));
            QCOMPARE(WindowProbe::btCopy(window)[i]->accessibleName(), texts::copyTip(i));
        }
        // The set drops duplicates, so a size of 3 means the three tips differ. The loop alone
        // would also pass if they were all the same.
        QCOMPARE(QSet<QString>({texts::copyTip(0), texts::copyTip(1), texts::copyTip(2)}).size(), 3);
    }

    void copyAsMenu_offersTheFormsOfTheShownColour_data()
    {
        // The control travels by name because the data function runs before the test has a window.
        // Row titles count from 1 and the names from 0, so "copy button 3" is btCopy2.
        QTest::addColumn<QString>("control");
        QTest::newRow("copy button 1") << u"btCopy0"_s;
        QTest::newRow("copy button 3") << u"btCopy2"_s;
        QTest::newRow("caption label 2") << u"lbCol1"_s;
        QTest::newRow("large field") << u"lbColor"_s;
    }
    void copyAsMenu_offersTheFormsOfTheShownColour()
    {
        QFETCH(QString, control);
        frmColorPicker window;
        const std::map<QString, QWidget*> controls{{u"btCopy0"_s, WindowProbe::btCopy(window)[0]},
                                                   {u"btCopy2"_s, WindowProbe::btCopy(window)[2]},
                                                   {u"lbCol1"_s, WindowProbe::lbCol(window)[1]},
                                                   {u"lbColor"_s, WindowProbe::lbColor(window)}};
        QWidget* widget = controls.at(control);
        const ColorValue colour = rgb(0x35, 0x72, 0xA5);
        commit(window, colour);
        // A known text, so that a copy made by merely opening the menu would show in the check
        // below.
        QGuiApplication::clipboard()->setText(u"before"_s);
        QMenu* menu = openMenuOn(widget, QPoint(8, 8));
        QVERIFY(menu);
        QCOMPARE(copyEntries(*menu), formsOf(colour));
        // formsOf builds its texts with copyFormText, so a mistake there could agree with the
        // menu. This literal ties one form to a written-out value.
        QCOMPARE(copyEntries(*menu).at(1), u"rgb(53, 114, 165)"_s);
        QCOMPARE(menu->actions().constFirst()->text(), texts::copyAs());
        // Opening the menu copies nothing and takes no colour.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QCOMPARE(window.state().committed(), colour);
        // The title is action 0 and the forms start at 1, so action 3 is formsOf index 2.
        menu->actions().at(3)->trigger(); // hsl
        QCOMPARE(QGuiApplication::clipboard()->text(), formsOf(colour).at(2));
        QCOMPARE(WindowProbe::copyConfirmation(window)->text(), texts::copied(formsOf(colour).at(2)));
    }

    void copyAsMenu_followsTheQuantisedShownColour()
    {
        frmColorPicker window;
        // With a depth of 51 the channels go in steps of 51: 210 goes to 4 * 51 = 204, which is cc
        // in hex. The menu must offer this shown colour, not the 210 that was committed.
        window.state().setDepth(51);
        commit(window, rgb(210, 0, 0)); // shown as 204
        QMenu* menu = openMenuOn(WindowProbe::btCopy(window)[1], QPoint(4, 4));
        QVERIFY(menu);
        QCOMPARE(copyEntries(*menu).constFirst(), u"#cc0000"_s);
    }

    void rightPressOnTheField_keepsTheBlendBarLeftAndMiddleTakeTheColour()
    {
        frmColorPicker window;
        commit(window, kWhite);
        WindowProbe::ShowGradient(window, kWhite, kBlack);
        QVERIFY(showsBlend(window, kWhite, kBlack));
        // Column 100 lies inside the blend, so a press that took a colour would commit a mixed
        // grey and be noticed below.
        QVERIFY(openMenuOn(WindowProbe::lbColor(window), at(*WindowProbe::lbColor(window), 100, 3)));
        closeMenus();
        QVERIFY(showsBlend(window, kWhite, kBlack));
        // The blend's second colour is the current one while the bar is shown. Still black means
        // the right press took nothing.
        QCOMPARE(window.state().committed(), kBlack);
        // The same point as the right press, so only the button differs: the middle one takes the
        // colour of column 100.
        QTest::mouseClick(WindowProbe::lbColor(window), Qt::MiddleButton, {},
                          at(*WindowProbe::lbColor(window), 100, 3));
        QCOMPARE(window.state().committed(), blendColumnColor(100, kWhite, kBlack, window.state().depth()));
    }

    // A swatch treats the right button the other way round from the large field: the press takes
    // the colour and no menu follows. The start colour 1,2,3 differs from the swatch's black, so
    // the change can be seen.
    void rightPressOnASwatch_takesItsColourAndOpensNoMenu()
    {
        frmColorPicker window;
        commit(window, rgb(1, 2, 3));
        QMenu* menu = openMenuOn(WindowProbe::pcSmall(window)[3], QPoint(3, 3));
        QVERIFY(!menu);
        QCOMPARE(window.state().committed(), kBlack);
    }

    void rightClickOnACaption_copiesNothingLeftClickCopies()
    {
        frmColorPicker window;
        QGuiApplication::clipboard()->setText(u"before"_s);
        QTest::mouseClick(WindowProbe::lbCol(window)[0], Qt::RightButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QTest::mouseClick(WindowProbe::lbCol(window)[0], Qt::LeftButton);
        // White as a decimal number, the form of the first box. Nothing was committed, so this is
        // the colour a new window starts with.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"16777215"_s);
    }

    void fieldTooltip_givesTheNameAndTheContrastAgainstWhiteAndBlack_data()
    {
        QTest::addColumn<int>("colour");
        // Expected ratios are cut to two decimals, not rounded: #777777 has about 4.478 on white
        // and 4.690 on black, given as 4.47 and 4.68. Uncut, the two ratios of a colour multiply
        // to 21, a handy check when adding a row.
        QTest::addColumn<QString>("tip");
        // Published WCAG figures: #777777 just misses AA on white, #767676 just passes it. The
        // CSS name comes first: the colour's own, or the nearest marked "≈".
        QTest::newRow("#777777") << rgb(0x77, 0x77, 0x77)
                                 << texts::shownColourNameTip(u"≈ gray"_s) + u"\n"_s
                                        + texts::contrastTip(4.47, ContrastLevel::AALargeText, 4.68, ContrastLevel::AA);
        QTest::newRow("#767676") << rgb(0x76, 0x76, 0x76)
                                 << texts::shownColourNameTip(u"≈ gray"_s) + u"\n"_s
                                        + texts::contrastTip(4.54, ContrastLevel::AA, 4.62, ContrastLevel::AA);
        QTest::newRow("white") << kWhite
                               << texts::shownColourNameTip(u"white"_s) + u"\n"_s
                                      + texts::contrastTip(1.0, ContrastLevel::None, 21.0, ContrastLevel::AAA);
        QTest::newRow("steelblue") << rgb(70, 130, 180)
                                   << texts::shownColourNameTip(u"steelblue"_s) + u"\n"_s
                                          + texts::contrastTip(4.1, ContrastLevel::AALargeText, 5.11,
                                                               ContrastLevel::AA);
    }
    void fieldTooltip_givesTheNameAndTheContrastAgainstWhiteAndBlack()
    {
        QFETCH(int, colour);
        QFETCH(QString, tip);
        frmColorPicker window;
        commit(window, colour);
        const QPoint where = at(*WindowProbe::lbColor(window), 20, 20);
        // Sending the help event directly avoids waiting for the hover delay and does not depend
        // on where the real pointer is.
        QHelpEvent request(QEvent::ToolTip, where, WindowProbe::lbColor(window)->mapToGlobal(where));
        QCoreApplication::sendEvent(WindowProbe::lbColor(window), &request);
        QCOMPARE(QToolTip::text(), tip);
        // The tooltip is shared by the whole application, so it is taken down before the next row
        // asks for its own.
        QToolTip::hideText();
    }

    void webGridCell_namesItsColourOnHover_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("tip");
        // The web list in its order, 12 cells a row: aliceblue first, then antiquewhite.
        QTest::newRow("first cell") << 0 << 0 << u"aliceblue"_s;
        QTest::newRow("second cell") << 1 << 0 << u"antiquewhite"_s;
    }
    void webGridCell_namesItsColourOnHover()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, tip);
        frmColorPicker window;
        QTest::mouseClick(WindowProbe::opPal(window)[2], Qt::LeftButton);
        // The hover below means nothing unless the web grid is showing, so make sure the click
        // switched to it.
        QVERIFY(WindowProbe::opPal(window)[2]->isChecked());
        PictureSurface* panel = WindowProbe::pcMain(window);
        const QRect inner = panel->contentsRect();
        // The centre of the cell. Multiplying before dividing keeps the integer rounding to the
        // last step: in a 256 pixel width with 12 columns, column 1 gives 3 * 256 / 24 = 32,
        // midway between its edges near 21 and 43.
        const QPoint where = inner.topLeft()
                             + QPoint((2 * column + 1) * inner.width() / (2 * kWebGridColumns),
                                      (2 * row + 1) * inner.height() / (2 * kWebGridRows));
        QHelpEvent request(QEvent::ToolTip, where, panel->mapToGlobal(where));
        QCoreApplication::sendEvent(panel, &request);
        QCOMPARE(QToolTip::text(), tip);
        QToolTip::hideText();

        // The standard grid names nothing.
        QTest::mouseClick(WindowProbe::opPal(window)[1], Qt::LeftButton);
        QHelpEvent again(QEvent::ToolTip, where, panel->mapToGlobal(where));
        QCoreApplication::sendEvent(panel, &again);
        // Either no tooltip or one with another text passes; what must not appear is the web name
        // at the same point.
        QVERIFY(!QToolTip::isVisible() || QToolTip::text() != tip);
    }
};

QTEST_MAIN(TestCopying)
#include "test_copying.moc"
