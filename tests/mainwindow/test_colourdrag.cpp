// Colours dragged between Tintwell and other programs as a person drags them under a window
// manager: the real pointer pressed, moved in steps and released through the X server, the drag
// and drop carried by the X server's drag protocol between separate processes. Out of the window
// a colour goes as application/x-color and as #RRGGBB text; into it, either is taken. A press, or
// a click that moves less than the drag distance, still does what it always did.

#include "windowprobe.h"

#include "support/realinput.h"

#include "state/slotstore.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

using namespace tintwell;
using namespace tintwell::probe;
using namespace tintwell::testing;

namespace {

constexpr int kWaitMs = 20'000;
const QRect kOtherProgram(100, 100, 300, 300);

// Where a point of a widget is on the screen, from the X server's own place of its window.
QPoint onScreen(const QWidget* widget, QPoint local)
{
    const QWidget* window = widget->window();
    return realWindowOrigin(window->winId()) + widget->mapTo(window, local);
}

QPoint centreOnScreen(const QWidget* widget) { return onScreen(widget, widget->rect().center()); }

// A person's drag: press at from, move there in steps with the button held, release.
bool realDrag(QPoint from, QPoint to)
{
    QStringList steps{u"mousemove"_s,
                      QString::number(from.x()),
                      QString::number(from.y()),
                      u"sleep"_s,
                      u"0.1"_s,
                      u"mousedown"_s,
                      u"1"_s,
                      u"sleep"_s,
                      u"0.1"_s};
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) {
        const QPoint at = from + (to - from) * i / kSteps;
        steps << u"mousemove"_s << QString::number(at.x()) << QString::number(at.y()) << u"sleep"_s << u"0.05"_s;
    }
    // A few moves over the target, as a hand never stands still, so that it answers before the drop.
    for (const QPoint wiggle : {QPoint(2, 0), QPoint(2, 2), QPoint(0, 0)})
        steps << u"mousemove"_s << QString::number((to + wiggle).x()) << QString::number((to + wiggle).y())
              << u"sleep"_s << u"0.1"_s;
    steps << u"mouseup"_s << u"1"_s;
    return xdotool(steps);
}

// Another program of the test's own (colourdroptarget.cpp, colourdragsource.cpp) on kOtherProgram.
class OtherProgram
{
public:
    OtherProgram(const char* program, const QStringList& carried)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromLatin1(program),
                        QStringList{QString::number(kOtherProgram.x()), QString::number(kOtherProgram.y()),
                                    QString::number(kOtherProgram.width()), QString::number(kOtherProgram.height())}
                            + carried);
    }
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool ready() { return m_process.waitForStarted() && nextLine() == "ready"; }

    /// The next line it prints, the test's windows served meanwhile; empty after kWaitMs.
    QByteArray nextLine()
    {
        QDeadlineTimer deadline(kWaitMs);
        while (!m_process.canReadLine() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_process.waitForReadyRead(5);
        }
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

    /// The lines up to and with "dropped", or up to an "ended" line.
    QList<QByteArray> linesOfOneDrop()
    {
        QList<QByteArray> lines;
        for (QByteArray line = nextLine(); !line.isEmpty(); line = nextLine()) {
            lines << line;
            if (line == "dropped" || line.startsWith("ended"))
                break;
        }
        return lines;
    }

private:
    QProcess m_process;
};

} // namespace

class TestColourDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QProcess::execute(u"sh"_s, {u"-c"_s, u"xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"_s})
                     == 0,
                 "these tests run under a window manager (tests/with-openbox.sh)");
    }

    void init()
    {
        QFile::remove(SlotStore(u"Tintwell"_s).path());
        m_window = std::make_unique<frmColorPicker>();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        commit(*m_window, rgb(0x35, 0x72, 0xA5));
    }

    void cleanup() { m_window.reset(); }

    void dragFromTheLargeField_givesTheColourUnderThePointer()
    {
        OtherProgram target(TINTWELL_DROP_TARGET, {});
        QVERIFY(target.ready());
        QVERIFY(realDrag(centreOnScreen(WindowProbe::lbColor(*m_window)), kOtherProgram.center()));
        QCOMPARE(target.linesOfOneDrop(), (QList<QByteArray>{"color #3572A5", "text #3572A5", "dropped"}));
        QCOMPARE(m_window->state().committed(), rgb(0x35, 0x72, 0xA5));
    }

    void dragFromTheBlendBar_givesTheStepThePressTook()
    {
        // Shift+click on the black swatch draws the blend from the committed colour to black.
        QVERIFY(realMove(centreOnScreen(WindowProbe::pcSmall(*m_window)[3])));
        QVERIFY(xdotool({u"keydown"_s, u"shift"_s, u"click"_s, u"1"_s, u"keyup"_s, u"shift"_s}));
        QTRY_VERIFY(showsBlend(*m_window, rgb(0x35, 0x72, 0xA5), kBlack));
        const ColorValue step = blendColumnColor(60, rgb(0x35, 0x72, 0xA5), kBlack, m_window->state().depth());
        const std::string hex = modColor::hexText(step);

        OtherProgram target(TINTWELL_DROP_TARGET, {});
        QVERIFY(target.ready());
        QVERIFY(realDrag(onScreen(WindowProbe::lbColor(*m_window), at(*WindowProbe::lbColor(*m_window), 60, 10)),
                         kOtherProgram.center()));
        QCOMPARE(target.linesOfOneDrop(),
                 (QList<QByteArray>{"color " + QByteArray(hex.c_str()), "text " + QByteArray(hex.c_str()), "dropped"}));
        // The press took that step, as a click there does.
        QCOMPARE(m_window->state().committed(), step);
    }

    void dragFromASlot_givesItsColourAndThePressStillTakesIt()
    {
        // A real right click stores the shown colour in slot 4; then another colour is shown.
        QVERIFY(realClickAt(centreOnScreen(WindowProbe::lbSlot(*m_window)[4]), 3));
        QTRY_COMPARE(WindowProbe::lbSlot(*m_window)[4]->BackColor(), rgb(0x35, 0x72, 0xA5));
        QVERIFY(realClickAt(centreOnScreen(WindowProbe::pcSmall(*m_window)[2])));
        QTRY_COMPARE(m_window->state().committed(), kWhite);

        OtherProgram target(TINTWELL_DROP_TARGET, {});
        QVERIFY(target.ready());
        QVERIFY(realDrag(centreOnScreen(WindowProbe::lbSlot(*m_window)[4]), kOtherProgram.center()));
        QCOMPARE(target.linesOfOneDrop(), (QList<QByteArray>{"color #3572A5", "text #3572A5", "dropped"}));
        QCOMPARE(m_window->state().committed(), rgb(0x35, 0x72, 0xA5));
        QCOMPARE(WindowProbe::lbSlot(*m_window)[4]->BackColor(), rgb(0x35, 0x72, 0xA5));
    }

    void dragFromTheInverseSwatch_givesTheColourItShowedWhenPressed()
    {
        const ColorValue inverse = kWhite - rgb(0x35, 0x72, 0xA5);
        OtherProgram target(TINTWELL_DROP_TARGET, {});
        QVERIFY(target.ready());
        QVERIFY(realDrag(centreOnScreen(WindowProbe::pcSmall(*m_window)[1]), kOtherProgram.center()));
        const std::string hex = modColor::hexText(inverse);
        QCOMPARE(target.linesOfOneDrop(),
                 (QList<QByteArray>{"color " + QByteArray(hex.c_str()), "text " + QByteArray(hex.c_str()), "dropped"}));
        // The press made the inverse current; the swatch now shows the inverse of that.
        QCOMPARE(m_window->state().committed(), inverse);
    }

    void dropOnTheWindow_takesAColourOrAColourText_data()
    {
        QTest::addColumn<QStringList>("carried");
        QTest::addColumn<ColorValue>("taken"); // -1: refused, nothing taken
        QTest::newRow("application/x-color") << QStringList{u"color"_s, u"#E34C26"_s} << rgb(0xE3, 0x4C, 0x26);
        QTest::newRow("colour and text") << QStringList{u"color"_s, u"#0AC878"_s, u"text"_s, u"#FFFFFF"_s}
                                         << rgb(0x0A, 0xC8, 0x78);
        QTest::newRow("#RRGGBB text") << QStringList{u"text"_s, u"#e34c26"_s} << rgb(0xE3, 0x4C, 0x26);
        QTest::newRow("r,g,b text") << QStringList{u"text"_s, u"10, 200, 120"_s} << rgb(10, 200, 120);
        QTest::newRow("decimal text") << QStringList{u"text"_s, u"10842677"_s} << rgb(0x35, 0x72, 0xA5);
        QTest::newRow("a word") << QStringList{u"text"_s, u"orange juice"_s} << kNoColor;
        QTest::newRow("channels out of range") << QStringList{u"text"_s, u"300,0,0"_s} << kNoColor;
    }
    void dropOnTheWindow_takesAColourOrAColourText()
    {
        QFETCH(QStringList, carried);
        QFETCH(ColorValue, taken);
        commit(*m_window, rgb(1, 2, 3));
        OtherProgram source(TINTWELL_DRAG_SOURCE, carried);
        QVERIFY(source.ready());
        QVERIFY(realDrag(kOtherProgram.center(), centreOnScreen(WindowProbe::lbColor(*m_window))));
        QCOMPARE(source.linesOfOneDrop(), QList<QByteArray>{taken < 0 ? "ended 0" : "ended 1"});
        QCOMPARE(m_window->state().committed(), taken < 0 ? rgb(1, 2, 3) : taken);
        QCOMPARE(shown(*m_window), taken < 0 ? rgb(1, 2, 3) : taken);
    }

    void plainClicks_doWhatTheyDid()
    {
        // A right click stores, a left click takes back, also one that moves less than the drag
        // distance before its release.
        const QPoint slot = centreOnScreen(WindowProbe::lbSlot(*m_window)[2]);
        QVERIFY(realClickAt(slot, 3));
        QTRY_COMPARE(WindowProbe::lbSlot(*m_window)[2]->BackColor(), rgb(0x35, 0x72, 0xA5));
        QVERIFY(realClickAt(centreOnScreen(WindowProbe::pcSmall(*m_window)[3])));
        QTRY_COMPARE(m_window->state().committed(), kBlack);
        const int small = QApplication::startDragDistance() / 2;
        QVERIFY(xdotool({u"mousemove"_s, QString::number(slot.x()), QString::number(slot.y()), u"mousedown"_s, u"1"_s,
                         u"mousemove"_s, QString::number(slot.x() + small), QString::number(slot.y()), u"sleep"_s,
                         u"0.1"_s, u"mouseup"_s, u"1"_s}));
        QTRY_COMPARE(m_window->state().committed(), rgb(0x35, 0x72, 0xA5));
        // A left click on the inverse swatch makes the inverse current; Shift+click on a swatch blends.
        QVERIFY(realClickAt(centreOnScreen(WindowProbe::pcSmall(*m_window)[1])));
        QTRY_COMPARE(m_window->state().committed(), kWhite - rgb(0x35, 0x72, 0xA5));
        QVERIFY(realMove(centreOnScreen(WindowProbe::pcSmall(*m_window)[2])));
        QVERIFY(xdotool({u"keydown"_s, u"shift"_s, u"click"_s, u"1"_s, u"keyup"_s, u"shift"_s}));
        QTRY_VERIFY(showsBlend(*m_window, kWhite - rgb(0x35, 0x72, 0xA5), kWhite));
        // A left click on the field takes the colour under the pointer, and the slot keeps its colour.
        QVERIFY(realClickAt(onScreen(WindowProbe::lbColor(*m_window), at(*WindowProbe::lbColor(*m_window), 60, 10))));
        QTRY_COMPARE(m_window->state().committed(),
                     blendColumnColor(60, kWhite - rgb(0x35, 0x72, 0xA5), kWhite, m_window->state().depth()));
        QCOMPARE(WindowProbe::lbSlot(*m_window)[2]->BackColor(), rgb(0x35, 0x72, 0xA5));
    }

private:
    std::unique_ptr<frmColorPicker> m_window;
};

QTEST_MAIN(TestColourDrag)
#include "test_colourdrag.moc"
