// Pasting colours under a window manager with the real keyboard and another program owning the
// clipboard: a colour text in any form pasted into a colour box, or into the window outside the
// boxes, is shown in every box at once; a text in the box's own form or no colour pastes as text.

#include "windowprobe.h"

#include "support/realinput.h"

#include "colormodel/csscolour.h"
#include "mainwindow/noticebar.h"
#include "mainwindow/texts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>

using namespace tintwell;
using namespace tintwell::probe;
using namespace tintwell::testing;

namespace {

// Counts the button releases a widget receives.
class ReleaseCount : public QObject
{
public:
    // The filter has to be in place before the click it counts. Qt drops it by itself when this
    // object is destroyed, so a counter can live on the stack for a single click.
    explicit ReleaseCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only counted, not consumed: the widget still handles the release. The filter runs before
        // the widget does, but the waiting loops look at the count between rounds of event
        // processing, when the handler has normally finished.
        if (event->type() == QEvent::MouseButtonRelease)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// For each test init() opens a window and makes it active, ownClipboard() puts a text on the
// clipboard from another process, and realKey() or realClickAt() sends input through the X server.
// That input arrives later through the event loop, so the first check after it has to poll; checks
// on the same paste can then compare directly.
class TestPasteWm : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmColorPicker> m_window;
    // Under X11 the clipboard's text stays with the program that owns it and is handed over on
    // request, so this process has to be alive when the paste happens. Null in a test that starts
    // none.
    std::unique_ptr<QProcess> m_owner;

    frmColorPicker& window() { return *m_window; }

    QPoint onScreen(const QWidget* widget, QPoint local) const
    {
        // Widget positions are in logical pixels and the real origin in device pixels, so the
        // offset is scaled before it is added: at a ratio of 2, (10, 20) becomes (20, 40). QPointF
        // keeps fractions until the final rounding.
        return realWindowOrigin(m_window->winId())
               + (QPointF(widget->mapTo(m_window.get(), local)) * widget->devicePixelRatioF()).toPoint();
    }

    bool clickOn(QWidget* widget)
    {
        ReleaseCount releases(widget);
        return realClickAt(onScreen(widget, widget->rect().center()))
               && QTest::qWaitFor([&] { return releases.count == 1; });
    }

    // Another program takes the clipboard with text, and holds it until the test ends.
    bool ownClipboard(const QString& text)
    {
        // A second call in one test destroys the earlier process object, which ends that program
        // before the new one starts.
        m_owner = std::make_unique<QProcess>();
        m_owner->start(QStringLiteral(TINTWELL_CLIPBOARD_OWNER), {text});
        // The helper's first output is the signal to go on; the clipboard itself is checked after
        // that.
        if (!m_owner->waitForStarted() || !m_owner->waitForReadyRead(20'000))
            return false;
        // The window hears of the new owner through the event loop.
        return QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == text; }, 20'000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When initTestCase fails, Qt Test runs none of the test functions, so a missing
        // requirement is reported once here.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is needed");
    }

    void init()
    {
        m_window = std::make_unique<frmColorPicker>();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        // A real click lets the window manager activate the window. Real keys go to the active
        // window, so no test may send any before this has happened.
        QVERIFY(clickOn(WindowProbe::lbGetColor(window())));
        QTRY_VERIFY(window().isActiveWindow());
    }

    void cleanup()
    {
        m_window.reset();
        // cleanup() also runs after a failed test, so the helper never outlives the test that
        // started it, and the next one begins without an owner.
        if (m_owner) {
            m_owner->terminate();
            m_owner->waitForFinished(10'000);
            m_owner.reset();
        }
        realMove(QPoint(5, 5));
    }

    void pasteInABox_showsAColourInEveryBoxOrPastesText_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("committed"); // -1: the paste is text, and commits nothing
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("notice");
        // A ColorValue packs red, green and blue into 24 bits and is never negative, so -1 cannot
        // be mistaken for a colour.
        const int unchanged = -1;
        // Red sits in the low byte, so the decimal box shows 255 + 128 * 256 = 33023.
        QTest::newRow("rgb() in the decimal box")
            << 0 << u"ctrl+v"_s << u"rgb(255 128 0)"_s << rgb(255, 128, 0) << u"33023"_s << QString();
        QTest::newRow("#abc in the channel box is #aabbcc")
            << 2 << u"shift+Insert"_s << u"  #abc "_s << rgb(0xaa, 0xbb, 0xcc) << u"170,187,204"_s << QString();
        QTest::newRow("a name in the hex box")
            << 1 << u"ctrl+v"_s << u"SteelBlue"_s << rgb(70, 130, 180) << u"#4682B4"_s << QString();
        // Lightness 25% at full saturation gives green 127.5, rounded to 128. The alpha of 0.5
        // cannot be kept, hence the notice.
        QTest::newRow("dropped alpha is told") << 1 << u"ctrl+v"_s << u"hsl(120 100% 25% / 0.5)"_s << rgb(0, 128, 0)
                                               << u"#008000"_s << texts::pastedColourChanged(true, false);
        // Display P3 green mapped into sRGB: (0, 251, 41), as the Python reference also gives it.
        QTest::newRow("a colour outside sRGB is told")
            << 0 << u"ctrl+v"_s << u"color(display-p3 0 1 0)"_s << rgb(0, 251, 41) << u"2751232"_s
            << texts::pastedColourChanged(false, true);
        // An alpha of ff is opaque, so nothing is lost and no notice is due; the next row differs
        // only in its alpha of 80.
        QTest::newRow("#rrggbbaa in the hex box, which its own reader overflows on")
            << 1 << u"ctrl+v"_s << u"#484086ff"_s << rgb(0x48, 0x40, 0x86) << u"#484086"_s << QString();
        QTest::newRow("#rrggbbaa with alpha below 1 in the hex box")
            << 1 << u"ctrl+v"_s << u"#48408680"_s << rgb(0x48, 0x40, 0x86) << u"#484086"_s
            << texts::pastedColourChanged(true, false);
        // The same text is a colour in the channel box above. Here it stays as typed and commits
        // nothing until Enter.
        QTest::newRow("#abc in the hex box is the box's own form")
            << 1 << u"ctrl+v"_s << u"#abc"_s << unchanged << u"#abc"_s << QString();
        QTest::newRow("channels in the channel box are its own form")
            << 2 << u"ctrl+v"_s << u"1, 2, 3"_s << unchanged << u"1, 2, 3"_s << QString();
        QTest::newRow("no colour pastes as text")
            << 0 << u"ctrl+v"_s << u"rgb(1 2)"_s << unchanged << u"rgb(1 2)"_s << QString();
    }
    void pasteInABox_showsAColourInEveryBoxOrPastesText()
    {
        QFETCH(int, box);
        QFETCH(QString, keys);
        QFETCH(QString, pasted);
        QFETCH(int, committed);
        QFETCH(QString, boxText);
        QFETCH(QString, notice);
        commit(window(), rgb(1, 1, 1));
        // Created after the commit above, so it holds only notices that come from the paste.
        QSignalSpy notices(&window(), &frmColorPicker::noticeShown);
        QLineEdit* target = WindowProbe::txCol(window())[box];
        QVERIFY(clickOn(target));
        // The whole text selected, so that the paste replaces it (a click into the box that had
        // the focus already put the caret down).
        QVERIFY(realKey(u"ctrl+a"_s));
        // The key press arrives through the X server, so the selection is awaited; pasting earlier
        // would insert into the old text.
        QTRY_COMPARE(target->selectedText(), target->text());
        QVERIFY(ownClipboard(pasted));
        QVERIFY(realKey(keys));
        if (committed < 0) {
            QTRY_COMPARE(target->text(), boxText);
            QCOMPARE(window().state().committed(), rgb(1, 1, 1));
            QCOMPARE(notices.count(), 0);
            return;
        }
        // Only the commit is awaited. The boxes are compared straight after, which proves that
        // they change together with it.
        QTRY_COMPARE(window().state().committed(), committed);
        QCOMPARE(target->text(), boxText);
        QCOMPARE(WindowProbe::txCol(window())[0]->text(), QString::number(committed));
        if (notice.isEmpty()) {
            QCOMPARE(notices.count(), 0);
        } else {
            QCOMPARE(notices.count(), 1);
            QCOMPARE(notices.at(0).at(0).toString(), notice);
            QVERIFY(WindowProbe::noticeBar(window())->isVisible());
        }
    }

    void hexBoxOwnForm_pastedThenEnter_readsAsTheBoxReads()
    {
        commit(window(), rgb(1, 1, 1));
        QLineEdit* hex = WindowProbe::txCol(window())[1];
        QVERIFY(clickOn(hex));
        QVERIFY(ownClipboard(u"#abc"_s));
        QVERIFY(realKey(u"ctrl+v"_s));
        QTRY_COMPARE(hex->text(), u"#abc"_s);
        QVERIFY(realKey(u"Return"_s));
        // The box reads pairs from the left: ab is 171, the single c is 12 and the absent blue is
        // 0. Read as a CSS colour the same text would be #aabbcc.
        QTRY_COMPARE(window().state().committed(), rgb(171, 12, 0));
        QCOMPARE(hex->text(), u"#AB0C00"_s);
    }

    void pasteOutsideTheBoxes_showsAColourOrSaysThereIsNone()
    {
        commit(window(), rgb(1, 1, 1));
        QSignalSpy notices(&window(), &frmColorPicker::noticeShown);
        // The focus on a button: the paste keys reach the window.
        WindowProbe::btDialog(window())->setFocus();
        // An alpha written out as 1 loses nothing, so the colour equals the one read without it
        // and no notice appears.
        QVERIFY(ownClipboard(u"oklch(0.7 0.1 250 / 1)"_s));
        QVERIFY(realKey(u"ctrl+v"_s));
        QTRY_VERIFY(window().state().committed() != rgb(1, 1, 1));
        const ColorValue pasted = window().state().committed();
        QCOMPARE(readCssColour("oklch(0.7 0.1 250)")->colour, pasted);
        QCOMPARE(notices.count(), 0);
        for (int i = 0; i < kTextBoxCount; ++i)
            QVERIFY(!WindowProbe::txCol(window())[i]->hasFocus());

        // The second half keeps the window as it is: the text names no colour, so a notice appears
        // while the committed colour and the hex box stay.
        QVERIFY(ownClipboard(u"not a colour"_s));
        QVERIFY(realKey(u"shift+Insert"_s));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), texts::pasteNoColour());
        QCOMPARE(window().state().committed(), pasted);
        QCOMPARE(WindowProbe::txCol(window())[1]->text(), QString::fromStdString(modColor::hexText(pasted)));
    }

    void middleButtonPasteOfAColour_showsIt()
    {
        commit(window(), rgb(1, 1, 1));
        QLineEdit* channels = WindowProbe::txCol(window())[2];
        QVERIFY(clickOn(channels));
        // The middle button pastes X11's primary selection and not the clipboard that Ctrl+V uses.
        // The test sets it from its own process, so no helper is started.
        QGuiApplication::clipboard()->setText(u"lab(50 0 0)"_s, QClipboard::Selection);
        // A fresh counter after clickOn(), so that only the middle button's release is counted.
        ReleaseCount releases(channels);
        QVERIFY(realClickAt(onScreen(channels, channels->rect().center()), 2));
        QTRY_COMPARE(releases.count, 1);
        QCOMPARE(window().state().committed(), readCssColour("lab(50 0 0)")->colour);
        QCOMPARE(channels->text(), u"119,119,119"_s);
    }
};

QTEST_MAIN(TestPasteWm)
#include "test_paste_wm.moc"
