// A stand-in desktop portal for the tests. It owns the portal's bus name on the session bus and
// answers the Screenshot call as its mode says.
//
// fakeportal MODE FOLDER WIDTH HEIGHT
//
//   succeed      returns the request handle, then answers with a picture of WIDTH x HEIGHT
//                written to a new file in FOLDER
//   early        answers first and returns the handle after, as a fast portal may
//   otherhandle  returns a handle of its own choosing and answers there, as older portals do
//   link         answers with a link in FOLDER to the picture's file
//   garbage      answers with a file that holds no picture (a file of the person's, say)
//   fifo         answers with a named pipe that nothing writes to
//   folder       answers with a folder
//   large        answers with a picture's file grown (sparsely) past what a picture can take
//   remote       answers with an address that is no local file
//   cancel       answers that the person cancelled (response 1)
//   refuse       answers with a failure (response 2)
//   error        fails the call itself
//   silent       returns the handle and never answers
//
// A call whose options are not exactly a non-interactive request with a handle token fails.
// Prints "ready" once the name is owned, and "wrote PATH" for every file it writes. Quits when
// its standard input closes, so it never outlives the test that started it.

#include "portalpicture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUrl>
#include <QVariantMap>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const QString& line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

class FakeScreenshot : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    FakeScreenshot(QString mode, QString folder, QSize size)
        : m_mode(std::move(mode)), m_folder(std::move(folder)), m_size(size)
    {
    }

public Q_SLOTS:
    QDBusObjectPath Screenshot(const QString& parentWindow, const QVariantMap& options)
    {
        Q_UNUSED(parentWindow);
        const QString token = options.value(u"handle_token"_s).toString();
        const QVariant interactive = options.value(u"interactive"_s);
        if (options.size() != 2 || token.isEmpty() || interactive.metaType() != QMetaType::fromType<bool>()
            || interactive.toBool()) {
            sendErrorReply(QDBusError::InvalidArgs, u"not a non-interactive request with a token"_s);
            return {};
        }
        if (m_mode == u"error"_s) {
            sendErrorReply(u"org.freedesktop.portal.Error.NotAllowed"_s, u"not allowed"_s);
            return {};
        }

        const QDBusMessage call = message();
        QString sender = call.service();
        sender.remove(u':').replace(u'.', u'_');
        QString handle = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' + token;
        if (m_mode == u"otherhandle"_s)
            handle = u"/org/freedesktop/portal/desktop/request/own/"_s + QString::number(++m_written);

        uint response = 0;
        QVariantMap results;
        if (m_mode == u"cancel"_s)
            response = 1;
        else if (m_mode == u"refuse"_s)
            response = 2;
        else if (m_mode == u"remote"_s)
            results.insert(u"uri"_s, u"https://localhost/screenshot.png"_s);
        else if (m_mode != u"silent"_s)
            results.insert(u"uri"_s, QUrl::fromLocalFile(writeFile()).toString());

        setDelayedReply(true);
        const QDBusMessage reply = call.createReply(QVariant::fromValue(QDBusObjectPath(handle)));
        QDBusMessage answer = QDBusMessage::createTargetedSignal(call.service(), handle,
                                                                 u"org.freedesktop.portal.Request"_s, u"Response"_s);
        answer << response << results;
        QDBusConnection bus = connection();
        if (m_mode == u"early"_s) {
            bus.send(answer);
            bus.send(reply);
        } else {
            bus.send(reply);
            if (m_mode != u"silent"_s)
                bus.send(answer);
        }
        return {};
    }

private:
    QString writeFile()
    {
        const QString name = u"screenshot-%1"_s.arg(++m_written);
        const QString path = QDir(m_folder).filePath(name + u".png"_s);
        if (m_mode == u"garbage"_s) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("no picture here");
        } else if (m_mode == u"fifo"_s) {
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
        } else if (m_mode == u"folder"_s) {
            QDir().mkdir(path);
        } else {
            tintwell::testing::quarterPicture(m_size).save(path, "PNG");
            if (m_mode == u"large"_s)
                QFile::resize(path, (qint64(256) << 20) + 1);
        }
        say(u"wrote "_s + path);
        if (m_mode != u"link"_s)
            return path;
        const QString link = QDir(m_folder).filePath(name + u"-link.png"_s);
        QFile::link(path, link);
        say(u"wrote "_s + link);
        return link;
    }

    QString m_mode;
    QString m_folder;
    QSize m_size;
    int m_written = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: fakeportal MODE FOLDER WIDTH HEIGHT\n");
        return 2;
    }
    FakeScreenshot screenshot(arguments.at(1), arguments.at(2),
                              QSize(arguments.at(3).toInt(), arguments.at(4).toInt()));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(u"/org/freedesktop/portal/desktop"_s, &screenshot, QDBusConnection::ExportAllSlots)
        || !bus.registerService(u"org.freedesktop.portal.Desktop"_s)) {
        std::fprintf(stderr, "fakeportal: cannot take the portal's name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    say(u"ready"_s);
    return app.exec();
}

#include "fakeportal.moc"
