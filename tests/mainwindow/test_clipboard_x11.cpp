// Copying under a real X server: another program reads what Tintwell put on the clipboard while
// Tintwell runs.

#include "windowprobe.h"

#include <QProcess>
#include <QPushButton>

using namespace tintwell;
using namespace tintwell::probe;

class TestClipboardX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiedForm_isReadByAnotherProgram_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal") << 0 << u"33023"_s;
        QTest::newRow("hex") << 1 << u"#FF8000"_s;
        QTest::newRow("channel") << 2 << u"255,128,0"_s;
    }
    void copiedForm_isReadByAnotherProgram()
    {
        QFETCH(int, box);
        QFETCH(QString, expected);
        frmColorPicker window;
        commit(window, rgb(255, 128, 0));
        QTest::mouseClick(WindowProbe::btCopy(window)[box], Qt::LeftButton);

        QProcess reader;
        reader.start(QStringLiteral(TINTWELL_CLIPBOARD_READER), {});
        QVERIFY(reader.waitForStarted());
        // The clipboard's owner answers the reader from its event loop, so keep it turning.
        QTRY_COMPARE_WITH_TIMEOUT(reader.state(), QProcess::NotRunning, 20000);
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), expected);
    }
};

QTEST_MAIN(TestClipboardX11)
#include "test_clipboard_x11.moc"
