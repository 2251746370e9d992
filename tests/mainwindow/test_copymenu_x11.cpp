// The "Copy as" menu under a real X server: a person's right click through XTest opens it where
// Tintwell's window lies, takes no colour, and a choice in it lands on the clipboard for another
// program; a left click on the field still takes the colour under the pointer.

#include "windowprobe.h"

#include "support/realinput.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>

using namespace tintwell;
using namespace tintwell::probe;
using namespace tintwell::testing;

namespace {

QPoint device(QWidget* widget, QPoint local) { return widget->mapToGlobal(local) * widget->devicePixelRatioF(); }

QString readClipboardFromAnotherProgram()
{
    QProcess reader;
    reader.start(QStringLiteral(TINTWELL_CLIPBOARD_READER), {});
    if (!reader.waitForStarted())
        return {};
    QDeadlineTimer guard(20'000);
    while (reader.state() != QProcess::NotRunning && !guard.hasExpired())
        QTest::qWait(20); // the clipboard's owner answers from its event loop
    return QString::fromUtf8(reader.readAllStandardOutput());
}

} // namespace

class TestCopyMenuX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rightClickOnTheField_opensTheMenuAndItsChoiceIsCopied()
    {
        frmColorPicker window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        commit(window, rgb(0x35, 0x72, 0xA5));
        WindowProbe::ShowGradient(window, window.state().committed(), kBlack);
        const QPoint onTheBar = at(*WindowProbe::lbColor(window), 60, 10);
        QVERIFY(realClickAt(device(WindowProbe::lbColor(window), onTheBar), 3));
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(showsBlend(window, rgb(0x35, 0x72, 0xA5), kBlack)); // nothing taken
        QAction* rgbForm = menu->actions().at(2);
        QCOMPARE(rgbForm->text(), u"rgb(0, 0, 0)"_s); // the shown colour: the blend's second
        const QRect entry = menu->actionGeometry(rgbForm);
        QVERIFY(realClickAt(device(menu, entry.center())));
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(readClipboardFromAnotherProgram(), u"rgb(0, 0, 0)"_s);

        QVERIFY(realClickAt(device(WindowProbe::lbColor(window), onTheBar)));
        QTRY_COMPARE(window.state().committed(),
                     blendColumnColor(60, rgb(0x35, 0x72, 0xA5), kBlack, window.state().depth()));
    }
};

QTEST_MAIN(TestCopyMenuX11)
#include "test_copymenu_x11.moc"
