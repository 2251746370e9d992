// "Recent colours" in the right-click menu, as a person uses it under a window manager: a real
// right click opens the menu, the pointer opens the entry, a click on a colour takes it back. The
// colours are those the store holds, also the ones another instance picked.

#include "windowprobe.h"

#include "support/realinput.h"

#include "mainwindow/texts.h"
#include "state/slotstore.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>

using namespace tintwell;
using namespace tintwell::probe;
using namespace tintwell::testing;

namespace {

// Where a point of a widget is on the screen: for the main window's controls from the X server's
// own place of the window, which the window manager chose; a menu is placed by the program itself.
QPoint device(QWidget* widget, QPoint local)
{
    if (qobject_cast<QMenu*>(widget))
        return widget->mapToGlobal(local) * widget->devicePixelRatioF();
    const QWidget* window = widget->window();
    return realWindowOrigin(window->winId()) + widget->mapTo(window, local);
}

QMenu* openPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// The "Recent colours" entry of the open right-click menu.
QAction* recentEntry(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == texts::recentColours())
            return action;
    return nullptr;
}

// Opens the right-click menu over a widget and then its "Recent colours", with the real pointer.
QMenu* openRecentColours(QWidget* over)
{
    if (!realClickAt(device(over, over->rect().center()), 3))
        return nullptr;
    if (!QTest::qWaitFor([] { return openPopup() != nullptr; }))
        return nullptr;
    QMenu* menu = openPopup();
    QAction* entry = recentEntry(menu);
    if (!entry || !realMove(device(menu, menu->actionGeometry(entry).center())))
        return nullptr;
    QMenu* recent = entry->menu();
    if (!QTest::qWaitFor([recent] { return recent->isVisible(); }))
        return nullptr;
    return recent;
}

QStringList entryTexts(QMenu* menu)
{
    QStringList shown;
    for (const QAction* action : menu->actions())
        shown << action->text();
    return shown;
}

} // namespace

class TestRecentColours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(SlotStore(u"Tintwell"_s).path()); }

    void cleanup()
    {
        // A menu left open by a failed case would take the next case's clicks.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void emptyHistory_showsOneUnavailableEntry()
    {
        frmColorPicker window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenu* recent = openRecentColours(WindowProbe::lbColor(window));
        QVERIFY(recent);
        QCOMPARE(entryTexts(recent), QStringList{texts::noRecentColours()});
        QVERIFY(!recent->actions().constFirst()->isEnabled());
        // A click on it takes nothing and leaves the menu open.
        const ColorValue committed = window.state().committed();
        QVERIFY(realClickAt(device(recent, recent->actionGeometry(recent->actions().constFirst()).center())));
        QCOMPARE(window.state().committed(), committed);
    }

    void choosingARecentColour_takesItBack_data()
    {
        QTest::addColumn<int>("opener"); // -1: the large field; 0..2: a copy button
        QTest::addColumn<int>("depth");
        QTest::newRow("from the large field") << -1 << 0;
        QTest::newRow("from a copy button") << 1 << 0;
        QTest::newRow("web-safe depth") << -1 << 2;
    }
    void choosingARecentColour_takesItBack()
    {
        QFETCH(int, opener);
        QFETCH(int, depth);
        SlotStore earlier(u"Tintwell"_s);
        for (const ColorValue colour : {rgb(0x35, 0x72, 0xA5), rgb(0xE3, 0x4C, 0x26), rgb(0x0A, 0xC8, 0x78)})
            QCOMPARE(earlier.addToHistory(colour), SlotStore::Outcome::Stored);
        frmColorPicker window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (depth != 0) {
            WindowProbe::opModify(window)[depth]->click();
            QCOMPARE(window.state().depth(), modColor::kDepthSteps[depth]);
        }
        QWidget* over = opener < 0 ? static_cast<QWidget*>(WindowProbe::lbColor(window))
                                   : static_cast<QWidget*>(WindowProbe::btCopy(window)[opener]);
        QMenu* recent = openRecentColours(over);
        QVERIFY(recent);
        QCOMPARE(entryTexts(recent), (QStringList{u"#0AC878"_s, u"#E34C26"_s, u"#3572A5"_s}));
        for (const QAction* action : recent->actions()) {
            QVERIFY(action->isEnabled());
            // The swatch shows the colour the entry names.
            const QImage swatch = action->icon().pixmap(16, 16).toImage();
            QCOMPARE(QColor(swatch.pixel(8, 8)).name(QColor::HexRgb).toUpper(), action->text());
        }

        QAction* second = recent->actions().at(1);
        QVERIFY(realMove(device(recent, recent->actionGeometry(second).center())));
        QVERIFY(realClick());
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // Committed and shown as a click on a swatch of that colour would: at a coarse depth the
        // bars' move commits the quantised colour.
        const ColorValue shown = modColor::QuantizeColor(rgb(0xE3, 0x4C, 0x26), window.state().depth());
        QCOMPARE(window.state().committed(), shown);
        QCOMPARE(probe::shown(window), shown);
        QCOMPARE(WindowProbe::txCol(window)[1]->text(), QString::fromStdString(modColor::hexText(shown)));
        // Taking a colour back is not a pick: the history stays as it was.
        QCOMPARE(earlier.storedHistory(), std::optional(SlotStore::History{rgb(0x0A, 0xC8, 0x78), rgb(0xE3, 0x4C, 0x26),
                                                                           rgb(0x35, 0x72, 0xA5)}));
    }

    void anotherInstancesPick_showsInTheMenu()
    {
        frmColorPicker window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SlotStore other(u"Tintwell"_s);
        QCOMPARE(other.addToHistory(rgb(1, 2, 3)), SlotStore::Outcome::Stored);
        QCOMPARE(other.addToHistory(rgb(250, 251, 252)), SlotStore::Outcome::Stored);
        // The window follows the store's file as it changes.
        QTRY_COMPARE(WindowProbe::slotStore(window)->history(), (SlotStore::History{rgb(250, 251, 252), rgb(1, 2, 3)}));
        QMenu* recent = openRecentColours(WindowProbe::lbColor(window));
        QVERIFY(recent);
        QCOMPARE(entryTexts(recent), (QStringList{u"#FAFBFC"_s, u"#010203"_s}));
        QVERIFY(realMove(device(recent, recent->actionGeometry(recent->actions().at(1)).center())));
        QVERIFY(realClick());
        QTRY_COMPARE(window.state().committed(), rgb(1, 2, 3));
        QCOMPARE(probe::shown(window), rgb(1, 2, 3));
    }
};

QTEST_MAIN(TestRecentColours)
#include "test_recentcolours.moc"
