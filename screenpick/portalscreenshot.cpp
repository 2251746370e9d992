#include "screenpick/portalscreenshot.h"

#include "screenpick/portalrequest.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

using namespace Qt::StringLiterals;

namespace tintwell {

namespace {

const QString kPortalService = u"org.freedesktop.portal.Desktop"_s;
const QString kPortalPath = u"/org/freedesktop/portal/desktop"_s;
const QString kScreenshotInterface = u"org.freedesktop.portal.Screenshot"_s;
const QString kRequestInterface = u"org.freedesktop.portal.Request"_s;
const QString kResponse = u"Response"_s;

// Exit codes of the local wait; 0 is left to an exit from outside (the thread told to quit).
constexpr int kAnswered = 1;
constexpr int kWaitedTooLong = 2;
constexpr int kCallFailed = 3;

CaptureFailure failureOf(const QDBusError& error) { return busFailure(error, CaptureFailure::PortalRefused); }

// The largest answer file read: a lossless picture of a desktop of several 8K monitors stays
// well below it.
constexpr qint64 kLargestAnswer = qint64(256) << 20;

// All bytes of an open regular file of the given size; false when it cannot be read or holds
// more than kLargestAnswer (it grew after it was measured).
bool readWhole(int descriptor, qint64 size, QByteArray& data)
{
    data.resize(size);
    qint64 filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (data.size() > kLargestAnswer)
                return false;
            data.resize(std::min<qint64>(data.size() + (qint64(1) << 20), kLargestAnswer + 1));
        }
        const ssize_t got = ::read(descriptor, data.data() + filled, static_cast<size_t>(data.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(filled);
    return filled <= kLargestAnswer;
}

// Whether the desktop keeps a refusal of screenshots for programs outside a sandbox, which it
// stores when a person once answered its question with no (GNOME asks so): every later request
// is refused at once, until the stored answer is deleted.
bool refusalStored()
{
    QDBusMessage lookup = QDBusMessage::createMethodCall(u"org.freedesktop.impl.portal.PermissionStore"_s,
                                                         u"/org/freedesktop/impl/portal/PermissionStore"_s,
                                                         u"org.freedesktop.impl.portal.PermissionStore"_s, u"Lookup"_s);
    lookup << u"screenshot"_s << u"screenshot"_s;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(lookup, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // The answers are a{sas}, by program id; programs outside a sandbox have the empty id.
    const QDBusArgument permissions = reply.arguments().constFirst().value<QDBusArgument>();
    QMap<QString, QStringList> byProgram;
    permissions >> byProgram;
    return byProgram.value(QString()).contains(u"no"_s);
}

PortalShot readAnswer(uint response, const QVariantMap& results)
{
    if (response != 0)
        return {QImage(), refusalStored() ? CaptureFailure::StoredRefusal : CaptureFailure::PortalRefused};
    const QUrl url(results.value(u"uri"_s).toString());
    const bool onThisMachine = url.host().isEmpty() || url.host() == u"localhost"_s;
    if (!url.isValid() || !url.isLocalFile() || !onThisMachine)
        return {QImage(), CaptureFailure::Unreadable};
    const QByteArray path = QFile::encodeName(url.toLocalFile());

    // The answer names a file that is removed once read, so it is opened once and everything is
    // checked and read on that descriptor: a link is not followed, a pipe or device cannot block
    // the wait, and only a regular file of a picture's size is read at all.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return {QImage(), CaptureFailure::Unreadable};
    struct stat opened
    {
    };
    QByteArray data;
    const bool read = ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size > 0
                      && opened.st_size <= kLargestAnswer && readWhole(descriptor, opened.st_size, data);
    ::close(descriptor);
    QImage image;
    if (read)
        image = QImage::fromData(data);
    // A file that holds no picture is not one the portal made for this request: it stays.
    if (image.isNull())
        return {QImage(), CaptureFailure::Unreadable};

    // The portal leaves its file to the caller. It is removed only while the name still leads to
    // the file that was read, not to whatever has been put in its place since.
    struct stat named
    {
    };
    if (::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(path.constData());
    return {std::move(image), CaptureFailure::None};
}

std::chrono::milliseconds& currentTimeout()
{
    static std::chrono::milliseconds timeout = kPortalTimeout;
    return timeout;
}

} // namespace

ResponseWaiter::ResponseWaiter(QString expectedPath) : m_expectedPath(std::move(expectedPath)) {}

void ResponseWaiter::onResponse(uint response, const QVariantMap& results, const QDBusMessage& message)
{
    const QString path = message.path();
    if (m_answered || (path != m_expectedPath && (m_handle.isEmpty() || path != m_handle)))
        return;
    m_answered = true;
    m_response = response;
    m_results = results;
    Q_EMIT answerArrived();
}

CaptureFailure busFailure(const QDBusError& error, CaptureFailure otherwise)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::Disconnected: return CaptureFailure::PortalMissing;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut: return CaptureFailure::TimedOut;
    default: break;
    }
    if (error.name() == u"org.freedesktop.DBus.Error.NameHasNoOwner"_s)
        return CaptureFailure::PortalMissing;
    return otherwise;
}

QString requestPath(const QString& uniqueName, const QString& token)
{
    QString sender = uniqueName;
    sender.remove(u':').replace(u'.', u'_');
    return kPortalPath + u"/request/"_s + sender + u'/' + token;
}

qreal portalPictureRatio(QSize imageSize, QSize desktopSize)
{
    if (imageSize.isEmpty() || desktopSize.isEmpty())
        return 0;
    return std::min(qreal(imageSize.width()) / desktopSize.width(), qreal(imageSize.height()) / desktopSize.height());
}

PortalShot takePortalScreenshot(std::chrono::milliseconds timeout)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {QImage(), CaptureFailure::PortalMissing};

    const QString token = u"tintwell_"_s + QUuid::createUuid().toString(QUuid::Id128);
    ResponseWaiter waiter(requestPath(bus.baseService(), token));
    // Subscribed before the call, so an answer sent at once is not missed. The match leaves the
    // path open so that a handle of the portal's own choosing is heard too; the waiter keeps only
    // this request's paths. QtDBus offers only the string form of a slot here.
    if (!bus.connect(kPortalService, QString(), kRequestInterface, kResponse, &waiter,
                     SLOT(onResponse(uint, QVariantMap, QDBusMessage))))
        return {QImage(), CaptureFailure::PortalMissing};

    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenshotInterface, u"Screenshot"_s);
    call << QString() // no parent window to place a dialog on; none is asked for
         << QVariantMap{{u"interactive"_s, false}, {u"handle_token"_s, token}};
    const int waitMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, INT_MAX));

    QEventLoop loop;
    CaptureFailure callFailure = CaptureFailure::None;
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, waitMs));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            callFailure = failureOf(reply.error());
            loop.exit(kCallFailed);
            return;
        }
        waiter.setHandle(reply.value().path());
    });
    QObject::connect(&waiter, &ResponseWaiter::answerArrived, &loop, [&] { loop.exit(kAnswered); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { loop.exit(kWaitedTooLong); });
    timer.start(waitMs);
    const int outcome = loop.exec(QEventLoop::ExcludeUserInputEvents);

    bus.disconnect(kPortalService, QString(), kRequestInterface, kResponse, &waiter,
                   SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    switch (outcome) {
    case kAnswered: return readAnswer(waiter.response(), waiter.results());
    case kWaitedTooLong: return {QImage(), CaptureFailure::TimedOut};
    case kCallFailed: return {QImage(), callFailure};
    default: return {QImage(), CaptureFailure::None, true};
    }
}

Capture pictureOfDesktop(PortalShot shot, QRect desktop)
{
    if (shot.abandoned)
        return {nullptr, CaptureFailure::Abandoned};
    if (shot.image.isNull())
        return {nullptr, shot.failure == CaptureFailure::None ? CaptureFailure::Unreadable : shot.failure};
    // The compositor pictures the whole desktop in its own pixels, which under scaling need not be
    // Qt's device pixels. The picture is taken as it is, neither scaled (a scaled pixel would be a
    // colour the screen never showed) nor cut or padded to a size (which would shift every pixel
    // off the place it showed at); its ratio makes it cover the desktop instead.
    const qreal ratio = portalPictureRatio(shot.image.size(), desktop.size());
    QImage bitmap = std::move(shot.image).convertToFormat(QImage::Format_RGB32);
    bitmap.setDevicePixelRatio(ratio);
    return {ScreenAPI::CreateBitmapPicture(std::move(bitmap)), CaptureFailure::None, shot.pointer};
}

Capture capturePortalDesktop(QRect desktop)
{
    if (desktop.isEmpty())
        return {nullptr, CaptureFailure::NoScreen};
    return pictureOfDesktop(takePortalScreenshot(currentTimeout()), desktop);
}

std::chrono::milliseconds portalTimeout() { return currentTimeout(); }

void setPortalTimeout(std::chrono::milliseconds timeout)
{
    currentTimeout() = timeout.count() > 0 ? timeout : kPortalTimeout;
}

} // namespace tintwell
