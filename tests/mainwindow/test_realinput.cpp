// The main window under a window manager, driven by the real pointer and keyboard: a click into a
// colour box, a resize from outside, F1 with modifiers, Shift double clicks and the close glyph.

#include "windowprobe.h"

#include "support/realinput.h"

#include "skin/orvikform.h"

#include "mainwindow/noticebar.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWindow>

#include <memory>

using namespace tintwell;
using namespace tintwell::probe;
using namespace tintwell::testing;

namespace {

// Every size the window is told of, in order.
class SizeLog : public QObject
{
public:
    QList<QSize> sizes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            sizes << static_cast<QResizeEvent*>(event)->size();
        return QObject::eventFilter(watched, event);
    }
};

// Where the X server has a window on the screen, and its size.
QRect serverGeometry(WId id)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(id)});
    if (!tool.waitForFinished(10'000))
        return {};
    QRect geometry;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X")
            geometry.moveLeft(value);
        else if (pair[0] == "Y")
            geometry.moveTop(value);
        else if (pair[0] == "WIDTH")
            geometry.setWidth(value);
        else if (pair[0] == "HEIGHT")
            geometry.setHeight(value);
    }
    return geometry;
}

// Whether a window manager runs on the X server: it announces itself on the root window.
bool windowManagerRuns()
{
    QProcess tool;
    tool.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return tool.waitForFinished(10'000) && tool.readAllStandardOutput().contains("window id");
}

// Counts the button releases a widget receives; the widget has handled each one by the time the
// count is read between events.
class ReleaseCount : public QObject
{
public:
    explicit ReleaseCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestRealInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmColorPicker> m_window;
    QStringList m_informationShown;

    frmColorPicker& window() { return *m_window; }

    // Where the server shows the window's top-left corner. Qt may not hear where the window
    // manager placed the window, so points on the screen are taken from the server.
    QPoint m_origin;

    // A point of a widget on the screen, in device pixels, as the pointer reaches it.
    QPoint onScreen(const QWidget* widget, QPoint local) const
    {
        return m_origin + (QPointF(widget->mapTo(m_window.get(), local)) * widget->devicePixelRatioF()).toPoint();
    }
    QPoint centreOnScreen(const QWidget* widget) const { return onScreen(widget, widget->rect().center()); }

    // A person's click on a widget, returning once the widget has handled the release.
    bool clickOn(QWidget* widget, QPoint local, int button = 1)
    {
        ReleaseCount releases(widget);
        return realClickAt(onScreen(widget, local), button) && QTest::qWaitFor([&] { return releases.count == 1; });
    }
    bool clickOn(QWidget* widget) { return clickOn(widget, widget->rect().center()); }

    // Shift held over two clicks as quick as a double click, where the pointer is.
    static bool realShiftDoubleClick()
    {
        return xdotool({QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("click"),
                        QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                        QStringLiteral("80"), QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("shift")});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is needed");
    }

    // A fresh window for each test, made active by a person's click on its "颜色:" label, which
    // takes no colour.
    void init()
    {
        m_informationShown.clear();
        m_window = std::make_unique<frmColorPicker>();
        window().showInformation = [this](const QString& title, const QString&) { m_informationShown << title; };
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        m_origin = serverGeometry(window().winId()).topLeft();
        QVERIFY(realClickAt(centreOnScreen(WindowProbe::lbGetColor(window()))));
        QTRY_VERIFY(window().isActiveWindow());
    }

    void cleanup()
    {
        m_window.reset();
        // The pointer rests away from where the next window opens.
        realMove(QPoint(5, 5));
    }

    void clickFromTheDecimalIntoTheHexBox_selectsItsTextSoTypingReplacesIt()
    {
        commit(window(), rgb(255, 0, 0));
        QVERIFY(clickOn(WindowProbe::txCol(window())[0]));
        QVERIFY(WindowProbe::txCol(window())[0]->hasFocus());

        QVERIFY(clickOn(WindowProbe::txCol(window())[1]));
        QVERIFY(WindowProbe::txCol(window())[1]->hasFocus());
        QCOMPARE(WindowProbe::txCol(window())[1]->selectedText(), QStringLiteral("#FF0000"));
        QVERIFY(realType(QStringLiteral("#abc")));
        QTRY_COMPARE(WindowProbe::txCol(window())[1]->text(), QStringLiteral("#abc"));
    }

    void clickInAFocusedBox_placesTheCaretAndADragSelectsWhatItCovers()
    {
        commit(window(), rgb(255, 0, 0));
        QLineEdit* hex = WindowProbe::txCol(window())[1];
        QVERIFY(clickOn(hex));
        QCOMPARE(hex->selectedText(), QStringLiteral("#FF0000"));
        // The box has the focus now: a click puts the caret down where it lands.
        QVERIFY(clickOn(hex, QPoint(hex->width() - 4, hex->height() / 2)));
        QVERIFY(!hex->hasSelectedText());
        QCOMPARE(hex->cursorPosition(), 7);

        // A drag into a box without the focus selects what it covers, not the whole text.
        QLineEdit* decimal = WindowProbe::txCol(window())[0];
        decimal->setText(QStringLiteral("12345678"));
        const int charWidth = decimal->fontMetrics().horizontalAdvance(QLatin1Char('1'));
        const QPoint from = onScreen(decimal, QPoint(4, decimal->height() / 2));
        ReleaseCount releases(decimal);
        QVERIFY(realMove(from));
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(realMove(from + QPoint(3 * charWidth, 0)));
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_COMPARE(releases.count, 1);
        QVERIFY(decimal->hasFocus());
        QVERIFY(decimal->hasSelectedText());
        QVERIFY2(decimal->selectedText().size() < 8, qPrintable(decimal->selectedText()));
    }

    void middleButtonPasteOfAHugeSelection_putsInItsLeadingPartAndSaysSo()
    {
        commit(window(), rgb(0, 0, 0));
        QLineEdit* decimal = WindowProbe::txCol(window())[0];
        QVERIFY(clickOn(decimal));
        // The selection another program holds: 10 MB of digits. The click above selected the
        // box's text, so the selection is set after it.
        QGuiApplication::clipboard()->setText(QString(10 << 20, u'7'), QClipboard::Selection);
        QVERIFY(clickOn(decimal, QPoint(decimal->width() - 4, decimal->height() / 2), 2));
        QCOMPARE(decimal->text(), u"0"_s + QString(kPasteLimit, u'7'));
        QVERIFY(WindowProbe::noticeBar(window())->isVisible());
    }

    void tabIntoABox_selectsItsText()
    {
        commit(window(), rgb(1, 2, 3));
        QVERIFY(clickOn(WindowProbe::txCol(window())[0]));
        QVERIFY(WindowProbe::txCol(window())[0]->hasFocus());
        // The tab order runs from the decimal box to its copy button, then the hex box.
        for (int i = 0; i < 8 && !WindowProbe::txCol(window())[1]->hasFocus(); ++i) {
            const QWidget* before = QApplication::focusWidget();
            QVERIFY(realKey(QStringLiteral("Tab")));
            QTRY_VERIFY(QApplication::focusWidget() != before);
        }
        QVERIFY(WindowProbe::txCol(window())[1]->hasFocus());
        QCOMPARE(WindowProbe::txCol(window())[1]->selectedText(), QStringLiteral("#010203"));
    }

    void outsideResize_isUndone_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::newRow("larger") << QSize(800, 600);
        QTest::newRow("smaller") << QSize(300, 200);
        QTest::newRow("wider only") << QSize(900, 353);
    }
    void outsideResize_isUndone()
    {
        QFETCH(QSize, asked);
        const QSize bound(617, 353); // 9250 x 5295 twips
        QCOMPARE(window().size(), bound);
        SizeLog log;
        window().installEventFilter(&log);
        QVERIFY(xdotool({QStringLiteral("windowsize"), QString::number(window().winId()),
                         QString::number(asked.width()), QString::number(asked.height())}));
        // Without a window manager the server applies the size at once and the window is told of
        // it; a window manager may hold the window to its size hints instead. Either way the
        // window ends at its own size, on the server as well.
        if (!windowManagerRuns())
            QTRY_VERIFY2(log.sizes.contains(asked), "the resize never reached the window");
        QTRY_COMPARE(window().size(), bound);
        QTRY_COMPARE(serverGeometry(window().winId()).size(), bound);
        QCOMPARE(window().mask().boundingRect(), QRect(QPoint(0, 0), bound));
    }

    void f1_withAnyShiftState_showsTheInformationBox_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("F1") << u"F1"_s;
        QTest::newRow("shift") << u"shift+F1"_s;
        QTest::newRow("ctrl") << u"ctrl+F1"_s;
        QTest::newRow("alt") << u"alt+F1"_s;
        QTest::newRow("ctrl+shift") << u"ctrl+shift+F1"_s;
        QTest::newRow("alt+shift") << u"alt+shift+F1"_s;
    }
    void f1_withAnyShiftState_showsTheInformationBox()
    {
        QFETCH(QString, keys);
        for (QWidget* focus : {static_cast<QWidget*>(WindowProbe::txCol(window())[1]),
                               static_cast<QWidget*>(WindowProbe::scColor(window())[0])}) {
            focus->setFocus();
            QTRY_VERIFY(focus->hasFocus());
            m_informationShown.clear();
            QVERIFY(realKey(keys));
            QTRY_COMPARE(m_informationShown, QStringList{u"Tintwell"_s});
        }
        m_informationShown.clear();
        QVERIFY(realKey(QStringLiteral("shift+F2")));
        QVERIFY(m_informationShown.isEmpty());
    }

    void shiftDoubleClick_blendsOnce_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("black swatch") << u"swatch"_s;
        QTest::newRow("memory slot") << u"slot"_s;
        QTest::newRow("palette panel") << u"panel"_s;
        QTest::newRow("hue strip") << u"strip"_s;
    }
    void shiftDoubleClick_blendsOnce()
    {
        QFETCH(QString, target);
        const ColorValue red = rgb(255, 0, 0);
        QWidget* widget = nullptr;
        QPoint pointAt;
        ColorValue far = kNoColor;
        if (target == u"swatch") {
            widget = WindowProbe::pcSmall(window())[3];
            pointAt = widget->rect().center();
            far = kBlack;
        } else if (target == u"slot") {
            WindowProbe::lbSlot(window())[4]->setBackColor(rgb(0, 0, 128));
            widget = WindowProbe::lbSlot(window())[4];
            pointAt = widget->rect().center();
            far = rgb(0, 0, 128);
        } else if (target == u"panel") {
            const int k = 1; // red 204, green 102, blue 0
            widget = WindowProbe::pcMain(window());
            pointAt =
                at(*WindowProbe::pcMain(window()), standardCentre(window(), k).x(), standardCentre(window(), k).y());
            far = kStandardColors[k];
        } else {
            const QPoint inner(8, 170);
            widget = WindowProbe::pcVertical(window());
            pointAt = at(*WindowProbe::pcVertical(window()), inner.x(), inner.y());
            far = WindowProbe::pcVertical(window())->Point(inner.x(), inner.y());
        }
        QVERIFY(far != red);
        commit(window(), red);
        ReleaseCount releases(widget);
        QVERIFY(realMove(onScreen(widget, pointAt)));
        QVERIFY(realShiftDoubleClick());
        QTRY_COMPARE(releases.count, 2);
        // The bar runs from the colour committed before the double click to the clicked one.
        QVERIFY(showsBlend(window(), red, far));
        QCOMPARE(shown(window()), far);
    }

    void closeGlyph_onlyALeftClickEndsTheProgram_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << 3;
        QTest::newRow("middle") << 2;
    }
    void closeGlyph_onlyALeftClickEndsTheProgram()
    {
        QFETCH(int, button);
        OrvikForm* skin = WindowProbe::OrvikForm1(window());
        QSignalSpy unload(skin, &OrvikForm::UnloadClick);
        QVERIFY(clickOn(skin->ImgClose(), skin->ImgClose()->rect().center(), button));
        // The press shows the pressed picture, and the click ends nothing.
        QCOMPARE(skin->closeGlyph(), OrvikForm::kClosePressed);
        QCOMPARE(unload.count(), 0);
        QVERIFY(window().isVisible());

        QVERIFY(clickOn(skin->ImgClose()));
        QCOMPARE(unload.count(), 1);
        QTRY_VERIFY(!window().isVisible());
    }
};

QTEST_MAIN(TestRealInput)
#include "test_realinput.moc"
