#include "screenpick/kwinscreenshot.h"

#include "screenpick/portalrequest.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace tintwell {

namespace {

const QString kKWinService = u"org.kde.KWin"_s;
const QString kScreenShotPath = u"/org/kde/KWin/ScreenShot2"_s;
const QString kScreenShotInterface = u"org.kde.KWin.ScreenShot2"_s;
// KWin's answer to a program that no installed desktop file lets read the screen.
const QString kNotAuthorised = u"org.kde.KWin.ScreenShot2.Error.NoAuthorized"_s;

// How long the cheap question whether KWin offers its screenshots may take.
constexpr int kOfferedWaitMs = 2000;

// The largest picture accepted: a side of 32768 device pixels, and 1 GiB of pixels in all (a
// workspace of several 8K monitors stays well below both).
constexpr qint64 kLargestSide = 32768;
constexpr qint64 kLargestPicture = qint64(1) << 30;

// Exit codes of the local wait; 0 is left to an exit from outside (the thread told to quit).
constexpr int kDone = 1;
constexpr int kWaitedTooLong = 2;
constexpr int kFailed = 3;

// One end of a pipe, closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_descriptor; }
    void reset()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

private:
    int m_descriptor;
};

CaptureFailure failureOf(const QDBusError& error)
{
    if (error.name() == kNotAuthorised)
        return CaptureFailure::PortalRefused;
    // KWin's other errors: the capture was cancelled (the output went, KWin is quitting) or the
    // pipe was not usable; either way no pixels come.
    return busFailure(error, CaptureFailure::Unreadable);
}

// The picture KWin announces in its reply: what the pipe will carry.
struct Layout
{
    int width = 0;
    int height = 0;
    qint64 stride = 0;
    QImage::Format format = QImage::Format_Invalid;

    qint64 bytes() const { return stride * height; }
};

std::optional<qint64> wholeNumber(const QVariant& value)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// The layout of the reply's results, or nothing when they do not describe a picture that this
// program can take in: sides of 1..kLargestSide, a format of whole 8-bit channels or more (no
// colour table), rows at least as long as their pixels, kLargestPicture bytes at most.
std::optional<Layout> layoutOf(const QVariantMap& results)
{
    const auto width = wholeNumber(results.value(u"width"_s));
    const auto height = wholeNumber(results.value(u"height"_s));
    const auto stride = wholeNumber(results.value(u"stride"_s));
    const auto format = wholeNumber(results.value(u"format"_s));
    if (!width || !height || !stride || !format)
        return std::nullopt;
    if (*width < 1 || *width > kLargestSide || *height < 1 || *height > kLargestSide)
        return std::nullopt;
    if (*format <= QImage::Format_Invalid || *format >= QImage::NImageFormats)
        return std::nullopt;
    const auto imageFormat = static_cast<QImage::Format>(*format);
    const int depth = QImage::toPixelFormat(imageFormat).bitsPerPixel();
    if (depth < 16 || imageFormat == QImage::Format_Indexed8)
        return std::nullopt;
    const qint64 rowBytes = (*width * depth + 7) / 8;
    if (*stride < rowBytes || *stride > kLargestPicture / *height)
        return std::nullopt;
    return Layout{int(*width), int(*height), *stride, imageFormat};
}

// Reads the pipe into its buffer as the data comes, without blocking: whenever the pipe has
// something, all of it that fits is taken.
class PipeReader : public QObject
{
    Q_OBJECT

public:
    explicit PipeReader(int descriptor) : m_descriptor(descriptor) {}

    // Begins reading once the size is known: exactly bytes are expected.
    void start(qint64 bytes)
    {
        m_data.resize(bytes);
        m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &PipeReader::readAvailable);
        readAvailable();
    }
    // Stops reading; the descriptor is no longer watched.
    void stop() { m_notifier.reset(); }

    const QByteArray& data() const { return m_data; }
    bool complete() const { return m_filled == m_data.size(); }

Q_SIGNALS:
    // All bytes arrived (complete()), or the pipe ended or failed before (not complete()).
    void finished();

private:
    void readAvailable()
    {
        while (m_filled < m_data.size()) {
            const ssize_t got = ::read(m_descriptor, m_data.data() + m_filled, size_t(m_data.size() - m_filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0)
                break;
            m_filled += got;
        }
        stop();
        Q_EMIT finished();
    }

    int m_descriptor;
    QByteArray m_data;
    qint64 m_filled = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

bool kwinScreenshotOffered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Asked with a plain message rather than through the bus's interface object, which belongs to
    // the thread that made it: the question may come from a capture's own thread.
    QDBusMessage owned = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                        u"org.freedesktop.DBus"_s, u"NameHasOwner"_s);
    owned << kKWinService;
    const QDBusMessage hasOwner = bus.call(owned, QDBus::Block, kOfferedWaitMs);
    if (hasOwner.type() != QDBusMessage::ReplyMessage || hasOwner.arguments().isEmpty()
        || !hasOwner.arguments().constFirst().toBool())
        return false;
    // KWin registers the interface only with the screenshot support loaded; its version is
    // readable by every program, authorised or not.
    QDBusMessage question =
        QDBusMessage::createMethodCall(kKWinService, kScreenShotPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    question << kScreenShotInterface << u"Version"_s;
    const QDBusMessage answer = bus.call(question, QDBus::Block, kOfferedWaitMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return false;
    bool ok = false;
    const uint version = answer.arguments().constFirst().value<QDBusVariant>().variant().toUInt(&ok);
    return ok && version >= 1;
}

PortalShot captureKWinWorkspace(std::chrono::milliseconds timeout)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {QImage(), CaptureFailure::PortalMissing};
    if (!(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
        return {QImage(), CaptureFailure::Unreadable};

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {QImage(), CaptureFailure::Unreadable};
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    if (::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) != 0)
        return {QImage(), CaptureFailure::Unreadable};

    const int waitMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, INT_MAX));
    QEventLoop loop;
    PipeReader reader(readEnd.get());
    std::optional<Layout> layout;
    CaptureFailure failure = CaptureFailure::None;

    // The message holds a copy of the write end, and so does the call while it lives; our own end
    // is closed at once, and the call goes as soon as its reply is in. KWin's copy is then the
    // only one left, so a pipe that KWin ends early ends here too.
    QDBusPendingCallWatcher* watcher = nullptr;
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kKWinService, kScreenShotPath, kScreenShotInterface, u"CaptureWorkspace"_s);
        call << QVariantMap{{u"include-cursor"_s, false}, {u"native-resolution"_s, true}}
             << QVariant::fromValue(QDBusUnixFileDescriptor(writeEnd.get()));
        writeEnd.reset();
        watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, waitMs), &loop);
    }
    // KWin replies with the picture's layout and then writes the pixels from a thread of its own,
    // so they are read only once their size is known.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop, [&](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QVariantMap> reply = *finished;
        finished->deleteLater();
        if (reply.isError()) {
            failure = failureOf(reply.error());
            loop.exit(kFailed);
            return;
        }
        layout = layoutOf(reply.value());
        if (!layout) {
            failure = CaptureFailure::Unreadable;
            loop.exit(kFailed);
            return;
        }
        reader.start(layout->bytes());
    });
    QObject::connect(&reader, &PipeReader::finished, &loop, [&] {
        if (reader.complete()) {
            loop.exit(kDone);
            return;
        }
        failure = CaptureFailure::Unreadable;
        loop.exit(kFailed);
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { loop.exit(kWaitedTooLong); });
    timer.start(waitMs);
    const int outcome = loop.exec(QEventLoop::ExcludeUserInputEvents);
    reader.stop();

    switch (outcome) {
    case kDone: break;
    case kWaitedTooLong: return {QImage(), CaptureFailure::TimedOut};
    case kFailed: return {QImage(), failure};
    default: return {QImage(), CaptureFailure::None, true};
    }

    // The pixels are copied out of the buffer that was read into (which goes with the reader),
    // from the format KWin named.
    const QByteArray& data = reader.data();
    const QImage received(reinterpret_cast<const uchar*>(data.constData()), layout->width, layout->height,
                          qsizetype(layout->stride), layout->format);
    QImage image =
        layout->format == QImage::Format_RGB32 ? received.copy() : received.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {QImage(), CaptureFailure::Unreadable};
    return {std::move(image), CaptureFailure::None};
}

} // namespace tintwell

#include "kwinscreenshot.moc"
