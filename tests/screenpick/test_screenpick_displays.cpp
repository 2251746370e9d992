// Screens that one X server of the usual kind does not show: a device pixel ratio other than 1,
// a server that offers no shared memory, and two monitors side by side. The checks run in helper programs started with their own
// environment, since a program's scale and display are fixed when it starts.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr int kGuardMs = 240'000; // only for a helper that hangs; a normal run takes seconds

// Runs a helper test program; empty when it passed, else its output.
QString runHelper(const QString& program, const QProcessEnvironment& environment)
{
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(program, {});
    if (!helper.waitForFinished(kGuardMs)) {
        helper.kill();
        helper.waitForFinished();
        return QStringLiteral("%1 did not finish:\n%2").arg(program, QString::fromLocal8Bit(helper.readAll()));
    }
    const QString output = QString::fromLocal8Bit(helper.readAll());
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return QStringLiteral("%1 failed:\n%2").arg(program, output);
    if (!output.contains(QStringLiteral(", 0 failed,")))
        return QStringLiteral("%1 reported no results:\n%2").arg(program, output);
    return {};
}

// An X server of our own, on a display number it chooses itself, ended with the test.
class OwnXServer
{
public:
    explicit OwnXServer(const QStringList& screenArguments)
    {
        m_server.start(QStringLiteral("Xvfb"),
                       QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")}
                           + screenArguments);
        // The server writes its display number once it accepts clients.
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(kGuardMs))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }

    ~OwnXServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(kGuardMs))
            m_server.kill();
    }

    /// Empty when the server did not start.
    QString display() const { return m_display; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.remove(QStringLiteral("XAUTHORITY"));
        return environment;
    }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace

class ScreenPickDisplaysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scaledScreen_showsAndTakesDevicePixels_data();
    void scaledScreen_showsAndTakesDevicePixels();
    void serverWithoutSharedMemory_picksThroughQtsRead();
    void twoMonitors_bothCanBePicked();
};

void ScreenPickDisplaysTest::scaledScreen_showsAndTakesDevicePixels_data()
{
    QTest::addColumn<QString>("scale");
    QTest::newRow("1") << QStringLiteral("1");
    QTest::newRow("1.5") << QStringLiteral("1.5");
    QTest::newRow("2") << QStringLiteral("2");
}

void ScreenPickDisplaysTest::scaledScreen_showsAndTakesDevicePixels()
{
    QFETCH(QString, scale);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString failure = runHelper(QStringLiteral(TINTWELL_SCALED_HELPER), environment);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void ScreenPickDisplaysTest::serverWithoutSharedMemory_picksThroughQtsRead()
{
    OwnXServer server({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                       QStringLiteral("-extension"), QStringLiteral("MIT-SHM")});
    QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("TINTWELL_TEST_NO_SHARED_MEMORY"), QStringLiteral("1"));
    const QString failure = runHelper(QStringLiteral(TINTWELL_SCALED_HELPER), environment);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void ScreenPickDisplaysTest::twoMonitors_bothCanBePicked()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
        QFAIL("xrandr (Debian package x11-xserver-utils) is needed to lay out two monitors");
    OwnXServer server({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x600x24")});
    QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");

    // One screen of 1600 x 600 shown on two monitors; the first takes over the server's output.
    const auto xrandr = [&server](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel); // its chatter is not needed
        process.start(QStringLiteral("xrandr"), arguments);
        return process.waitForFinished(kGuardMs) && process.exitCode() == 0;
    };
    QVERIFY(xrandr({QStringLiteral("--setmonitor"), QStringLiteral("LEFT"), QStringLiteral("800/200x600/150+0+0"),
                    QStringLiteral("screen")}));
    QVERIFY(xrandr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), QStringLiteral("800/200x600/150+800+0"),
                    QStringLiteral("none")}));

    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    const QString failure = runHelper(QStringLiteral(TINTWELL_MONITORS_HELPER), environment);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(ScreenPickDisplaysTest)
#include "test_screenpick_displays.moc"
