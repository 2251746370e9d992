#include "screenpick/screencast.h"

#include "screenpick/pipewirelibrary.h"
#include "screenpick/portalrequest.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QSaveFile>
#include <QSize>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>
#include <QVariantMap>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace tintwell {

namespace {

const QString kPortalService = u"org.freedesktop.portal.Desktop"_s;
const QString kPortalPath = u"/org/freedesktop/portal/desktop"_s;
const QString kScreenCastInterface = u"org.freedesktop.portal.ScreenCast"_s;
const QString kRequestInterface = u"org.freedesktop.portal.Request"_s;
const QString kSessionInterface = u"org.freedesktop.portal.Session"_s;
const QString kPropertiesInterface = u"org.freedesktop.DBus.Properties"_s;
const QString kResponse = u"Response"_s;

// The portal's bit masks and values.
constexpr uint kSourceMonitor = 1;
constexpr uint kCursorHidden = 1;
constexpr uint kCursorMetadata = 4; // left out of the picture, its place told beside it
constexpr uint kPersistUntilRevoked = 2;
// The portal's answers to a request: 1 is the person's cancel in the dialog.
constexpr uint kResponseCancelled = 1;

// How long a capture waits at least when the desktop asks the person whether to share.
constexpr std::chrono::milliseconds kFirstShareWait{120000};

// How long the offer check waits: the portal may be started on demand by that very call.
constexpr int kOfferTimeoutMs = 5000;

// Exit codes of the local waits; 0 is left to an exit from outside (the thread told to quit).
constexpr int kDone = 1;
constexpr int kWaitedTooLong = 2;
constexpr int kFailed = 3;

// The longest restore token kept; the portal's are UUIDs.
constexpr qsizetype kLongestToken = 256;

CaptureFailure failureOf(const QDBusError& error) { return busFailure(error, CaptureFailure::PortalRefused); }

// What one request came to: answered (with the portal's response and results), or a failure, or
// abandoned when the program began to quit during the wait.
struct RequestOutcome
{
    bool answered = false;
    bool abandoned = false;
    CaptureFailure failure = CaptureFailure::None;
    uint response = 2;
    QVariantMap results{};
};

int remainingMs(const QDeadlineTimer& deadline)
{
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, INT_MAX));
}

// Calls a ScreenCast method that answers through a request object and waits for the answer until
// deadline, blocking the calling thread. options gains the request's handle token.
RequestOutcome callRequest(QDBusConnection& bus, const QString& method, QVariantList arguments, QVariantMap options,
                           const QDeadlineTimer& deadline)
{
    const QString token = u"tintwell_"_s + QUuid::createUuid().toString(QUuid::Id128);
    options.insert(u"handle_token"_s, token);
    ResponseWaiter waiter(requestPath(bus.baseService(), token));
    // Subscribed before the call, so an answer sent at once is not missed. QtDBus offers only the
    // string form of a slot here.
    if (!bus.connect(kPortalService, QString(), kRequestInterface, kResponse, &waiter,
                     SLOT(onResponse(uint, QVariantMap, QDBusMessage))))
        return {false, false, CaptureFailure::PortalMissing};

    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenCastInterface, method);
    arguments.append(options);
    call.setArguments(arguments);

    QEventLoop loop;
    CaptureFailure callFailure = CaptureFailure::None;
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, remainingMs(deadline)));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            callFailure = failureOf(reply.error());
            loop.exit(kFailed);
            return;
        }
        waiter.setHandle(reply.value().path());
    });
    QObject::connect(&waiter, &ResponseWaiter::answerArrived, &loop, [&] { loop.exit(kDone); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { loop.exit(kWaitedTooLong); });
    timer.start(remainingMs(deadline));
    const int outcome = deadline.hasExpired() ? kWaitedTooLong : loop.exec(QEventLoop::ExcludeUserInputEvents);

    bus.disconnect(kPortalService, QString(), kRequestInterface, kResponse, &waiter,
                   SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    switch (outcome) {
    case kDone: return {true, false, CaptureFailure::None, waiter.response(), waiter.results()};
    case kWaitedTooLong: return {false, false, CaptureFailure::TimedOut};
    case kFailed: return {false, false, callFailure};
    default: return {false, true, CaptureFailure::None};
    }
}

// The failure an answered request stands for: the person's cancel, or any other refusal.
CaptureFailure refusalOf(uint response)
{
    return response == kResponseCancelled ? CaptureFailure::ShareDeclined : CaptureFailure::PortalRefused;
}

// The kept grant: the portal's restore token from the last share, beside the memory slots' file
// in the per-user configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config (a relative one is ignored, as the base directory rules say).
QString grantPath()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString home = !configured.isEmpty() && QDir::isAbsolutePath(configured) ? QDir::cleanPath(configured)
                                                                                   : QDir::homePath() + u"/.config"_s;
    return home + u"/Tintwell/screencast-grant"_s;
}

// The token as kept, or empty when there is none or what is kept is not a token (which only
// means that the person is asked again).
QString readGrant()
{
    QFile file(grantPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.read(kLongestToken + 1).trimmed();
    if (data.isEmpty() || data.size() > kLongestToken)
        return {};
    for (const char c : data) {
        if (c <= ' ' || c > '~')
            return {};
    }
    return QString::fromLatin1(data);
}

// Keeps the next token, or forgets the used one when the portal gave none; a grant that cannot be
// written only means asking again next time.
void writeGrant(const QString& token)
{
    const QString path = grantPath();
    if (token.isEmpty() || token.size() > kLongestToken) {
        QFile::remove(path);
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(token.toLatin1() + '\n');
    file.commit();
}

// One shared monitor as the Start answer describes it.
struct StreamInfo
{
    uint node = 0;
    QPoint position;
    QSize size;
};

QPoint pairOf(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    int x = 0;
    int y = 0;
    argument.beginStructure();
    argument >> x >> y;
    argument.endStructure();
    return {x, y};
}

std::vector<StreamInfo> streamsOf(const QVariantMap& results)
{
    std::vector<StreamInfo> streams;
    const QVariant value = results.value(u"streams"_s);
    if (!value.canConvert<QDBusArgument>())
        return streams;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        StreamInfo stream;
        QVariantMap properties;
        argument.beginStructure();
        argument >> stream.node >> properties;
        argument.endStructure();
        stream.position = pairOf(properties.value(u"position"_s));
        const QPoint size = pairOf(properties.value(u"size"_s));
        stream.size = QSize(size.x(), size.y());
        streams.push_back(stream);
    }
    argument.endArray();
    return streams;
}

// ---- PipeWire: one frame of each stream -------------------------------------------------------

// Where red, green and blue sit in a pixel's four bytes, for the raw video formats offered.
struct ByteOrder
{
    int red;
    int green;
    int blue;
};

bool byteOrderOf(uint32_t format, ByteOrder& order)
{
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA: order = {2, 1, 0}; return true;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA: order = {0, 1, 2}; return true;
    case SPA_VIDEO_FORMAT_xRGB:
    case SPA_VIDEO_FORMAT_ARGB: order = {1, 2, 3}; return true;
    case SPA_VIDEO_FORMAT_xBGR:
    case SPA_VIDEO_FORMAT_ABGR: order = {3, 2, 1}; return true;
    default: return false;
    }
}

class FrameReader;

// One stream of one monitor; it keeps the first frame that holds pixels.
struct StreamReader
{
    FrameReader* reader = nullptr;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    QSize size;
    ByteOrder order{2, 1, 0};
    bool formatKnown = false;
    QImage frame;
    std::optional<QPoint> pointer = std::nullopt; // in the frame's pixels, as the compositor last told it
};

// Reads one frame from every stream node of the portal's PipeWire remote. Everything runs on
// this thread: PipeWire's loop is driven from Qt's event loop through its file descriptor.
class FrameReader
{
public:
    // Takes the remote's descriptor (closed on every path); reads through the PipeWire loaded.
    FrameReader(const PipeWireLibrary& pw, int remote) : m_pw(pw)
    {
        m_loop = m_pw.loopNew(nullptr);
        if (m_loop == nullptr) {
            ::close(remote);
            return;
        }
        pw_loop_enter(m_loop);
        m_context = m_pw.contextNew(m_loop, nullptr, 0);
        if (m_context == nullptr) {
            ::close(remote);
            return;
        }
        // The core owns the descriptor from here on, also when it cannot connect.
        m_core = m_pw.contextConnectFd(m_context, remote, nullptr, 0);
        if (m_core == nullptr)
            return;
        pw_core_add_listener(m_core, &m_coreListener, &kCoreEvents, this);
    }

    ~FrameReader()
    {
        for (const auto& stream : m_streams) {
            if (stream->stream != nullptr) {
                spa_hook_remove(&stream->listener);
                m_pw.streamDestroy(stream->stream);
            }
        }
        if (m_core != nullptr) {
            spa_hook_remove(&m_coreListener);
            m_pw.coreDisconnect(m_core);
        }
        if (m_context != nullptr)
            m_pw.contextDestroy(m_context);
        if (m_loop != nullptr) {
            pw_loop_leave(m_loop);
            m_pw.loopDestroy(m_loop);
        }
    }

    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    bool connected() const { return m_core != nullptr; }

    bool addStream(uint node)
    {
        auto reader = std::make_unique<StreamReader>();
        reader->reader = this;
        pw_properties* properties = m_pw.propertiesNew(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                       PW_KEY_MEDIA_ROLE, "Screen", nullptr);
        reader->stream = m_pw.streamNew(m_core, "Tintwell screen read", properties);
        if (reader->stream == nullptr)
            return false;
        m_pw.streamAddListener(reader->stream, &reader->listener, &kStreamEvents, reader.get());

        uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080);
        const spa_rectangle smallest = SPA_RECTANGLE(1, 1);
        const spa_rectangle largest = SPA_RECTANGLE(16384, 16384);
        const spa_fraction defaultRate = SPA_FRACTION(30, 1);
        const spa_fraction slowest = SPA_FRACTION(0, 1);
        const spa_fraction fastest = SPA_FRACTION(1000, 1);
        const spa_pod* params[1];
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                   SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                                   SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &smallest, &largest),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &slowest, &fastest)));
        const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
        if (m_pw.streamConnect(reader->stream, PW_DIRECTION_INPUT, node, flags, params, 1) < 0)
            return false;
        m_streams.push_back(std::move(reader));
        return true;
    }

    // Waits until every stream has given a frame, until deadline; kDone, kWaitedTooLong, kFailed
    // (the remote or a stream failed), or 0 when the program began to quit.
    int wait(const QDeadlineTimer& deadline)
    {
        QEventLoop loop;
        m_wait = &loop;
        QSocketNotifier notifier(pw_loop_get_fd(m_loop), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [this] { iterate(); });
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&loop] { loop.exit(kWaitedTooLong); });
        timer.start(remainingMs(deadline));
        // What the streams have queued to send goes out on the first turn.
        QTimer::singleShot(0, &loop, [this] { iterate(); });
        const int outcome = m_failed                ? kFailed
                            : deadline.hasExpired() ? kWaitedTooLong
                                                    : loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_wait = nullptr;
        return outcome;
    }

    const std::vector<std::unique_ptr<StreamReader>>& streams() const { return m_streams; }

private:
    void iterate()
    {
        // Handles everything pending without blocking; the callbacks below run inside.
        while (pw_loop_iterate(m_loop, 0) > 0) {
        }
    }

    void finish(int outcome)
    {
        if (outcome == kFailed)
            m_failed = true;
        if (m_wait != nullptr)
            m_wait->exit(outcome);
    }

    void frameArrived()
    {
        const bool all =
            std::all_of(m_streams.begin(), m_streams.end(), [](const auto& stream) { return !stream->frame.isNull(); });
        if (all)
            finish(kDone);
    }

    static void onCoreError(void* data, uint32_t id, int, int, const char*)
    {
        if (id == PW_ID_CORE)
            static_cast<FrameReader*>(data)->finish(kFailed);
    }

    static void onStreamState(void* data, pw_stream_state, pw_stream_state state, const char*)
    {
        auto* stream = static_cast<StreamReader*>(data);
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            stream->reader->finish(kFailed);
    }

    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* stream = static_cast<StreamReader*>(data);
        if (param == nullptr || id != SPA_PARAM_Format)
            return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0 || !byteOrderOf(info.format, stream->order)
            || info.size.width == 0 || info.size.height == 0) {
            stream->reader->finish(kFailed);
            return;
        }
        stream->size = QSize(static_cast<int>(info.size.width), static_cast<int>(info.size.height));
        stream->formatKnown = true;

        // Buffers in memory this process can map, never DMA-BUF, and the header that marks a
        // corrupted frame.
        uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const spa_pod* params[3];
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
        params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        // Where the pointer is, told beside the frame, with room for the compositor's picture of
        // it (which is not used).
        constexpr auto cursorMetaSize = [](int side) {
            return int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
        };
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size, SPA_POD_CHOICE_RANGE_Int(cursorMetaSize(64), cursorMetaSize(1), cursorMetaSize(512))));
        stream->reader->m_pw.streamUpdateParams(stream->stream, params, 3);
    }

    static void onProcess(void* data)
    {
        auto* stream = static_cast<StreamReader*>(data);
        pw_buffer* buffer = stream->reader->m_pw.streamDequeueBuffer(stream->stream);
        if (buffer == nullptr)
            return;
        if (stream->frame.isNull()) {
            const auto* cursor = static_cast<const spa_meta_cursor*>(
                spa_buffer_find_meta_data(buffer->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
            if (cursor != nullptr && spa_meta_cursor_is_valid(cursor))
                stream->pointer = QPoint(cursor->position.x, cursor->position.y);
        }
        if (stream->frame.isNull() && stream->formatKnown)
            stream->frame = copyFrame(*stream, *buffer->buffer);
        stream->reader->m_pw.streamQueueBuffer(stream->stream, buffer);
        if (!stream->frame.isNull())
            stream->reader->frameArrived();
    }

    // The buffer's pixels as an RGB32 picture; null for a buffer without a whole, sound frame
    // (the compositor sends empty ones when only the pointer moved).
    static QImage copyFrame(const StreamReader& stream, const spa_buffer& buffer)
    {
        if (buffer.n_datas < 1)
            return {};
        const auto* header = static_cast<const spa_meta_header*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
        if (header != nullptr && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED) != 0)
            return {};
        const spa_data& plane = buffer.datas[0];
        if (plane.data == nullptr || plane.chunk == nullptr || plane.chunk->size == 0
            || (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0)
            return {};
        const qint64 width = stream.size.width();
        const qint64 height = stream.size.height();
        const qint64 stride = plane.chunk->stride != 0 ? plane.chunk->stride : width * 4;
        const qint64 offset = plane.chunk->offset;
        if (stride < width * 4 || offset + stride * (height - 1) + width * 4 > qint64(plane.maxsize))
            return {};

        QImage image(stream.size, QImage::Format_RGB32);
        if (image.isNull())
            return {};
        const auto* source = static_cast<const uchar*>(plane.data) + offset;
        const ByteOrder order = stream.order;
        for (qint64 y = 0; y < height; ++y) {
            const uchar* in = source + y * stride;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
            for (qint64 x = 0; x < width; ++x, in += 4)
                out[x] = qRgb(in[order.red], in[order.green], in[order.blue]);
        }
        return image;
    }

    static constexpr pw_core_events kCoreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.error = &FrameReader::onCoreError;
        return events;
    }();
    static constexpr pw_stream_events kStreamEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &FrameReader::onStreamState;
        events.param_changed = &FrameReader::onParamChanged;
        events.process = &FrameReader::onProcess;
        return events;
    }();

    const PipeWireLibrary& m_pw;
    pw_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    spa_hook m_coreListener{};
    std::vector<std::unique_ptr<StreamReader>> m_streams;
    QEventLoop* m_wait = nullptr;
    bool m_failed = false;
};

// The monitors' frames laid where the portal puts them. The positions are in the desktop's
// logical pixels, the frames in the monitors' own; each frame's offset is scaled by its own
// ratio, which lays scaled monitors side by side as their pixels meet.
QImage compose(const std::vector<StreamInfo>& streams, const std::vector<std::unique_ptr<StreamReader>>& readers,
               std::optional<QPoint>& pointer)
{
    if (readers.size() == 1) {
        pointer = readers.front()->pointer;
        return readers.front()->frame;
    }
    std::vector<QPoint> places;
    QRect bounds;
    for (std::size_t i = 0; i < readers.size(); ++i) {
        const QImage& frame = readers[i]->frame;
        const StreamInfo& info = streams[i];
        const qreal ratio = info.size.width() > 0 ? qreal(frame.width()) / info.size.width() : 1;
        const QPoint place(qRound(info.position.x() * ratio), qRound(info.position.y() * ratio));
        places.push_back(place);
        bounds |= QRect(place, frame.size());
    }
    QImage desktop(bounds.size(), QImage::Format_RGB32);
    if (desktop.isNull())
        return {};
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        painter.drawImage(places[i] - bounds.topLeft(), readers[i]->frame);
        const std::optional<QPoint>& on = readers[i]->pointer;
        if (on && QRect(QPoint(0, 0), readers[i]->frame.size()).contains(*on))
            pointer = *on + places[i] - bounds.topLeft();
    }
    painter.end();
    return desktop;
}

// Closes the portal's session when the capture ends, however it ends.
class SessionCloser
{
public:
    explicit SessionCloser(QDBusConnection& bus) : m_bus(bus) {}
    ~SessionCloser()
    {
        if (!m_path.isEmpty())
            m_bus.send(QDBusMessage::createMethodCall(kPortalService, m_path, kSessionInterface, u"Close"_s));
    }
    SessionCloser(const SessionCloser&) = delete;
    SessionCloser& operator=(const SessionCloser&) = delete;

    void setPath(QString path) { m_path = std::move(path); }

private:
    QDBusConnection& m_bus;
    QString m_path;
};

// The portal's ScreenCast properties, or empty when there is no such interface.
QVariantMap screenCastProperties(QDBusConnection& bus, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPropertiesInterface, u"GetAll"_s);
    call << kScreenCastInterface;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

} // namespace

bool screenCastOffered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QVariantMap properties = screenCastProperties(bus, kOfferTimeoutMs);
    if ((properties.value(u"AvailableSourceTypes"_s).toUInt() & kSourceMonitor) == 0)
        return false;
    // A portal too old to tell its pointer modes leaves the pointer out by default.
    const QVariant cursorModes = properties.value(u"AvailableCursorModes"_s);
    return !cursorModes.isValid() || (cursorModes.toUInt() & kCursorHidden) != 0;
}

PortalShot captureScreenCast(std::chrono::milliseconds timeout)
{
    // Without a kept grant the desktop asks the person first, who is given time to read its
    // dialog: a wait cut short while the dialog shows would also end it under the person's hand.
    const QString grant = readGrant();
    const auto wait = grant.isEmpty() ? std::max(timeout, kFirstShareWait) : timeout;
    const QDeadlineTimer deadline(std::max<std::chrono::milliseconds::rep>(wait.count(), 1));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {QImage(), CaptureFailure::PortalMissing};
    // Without PipeWire no frame could be read: the person is not asked to share the screen.
    const PipeWireLibrary* pw = pipeWire();
    if (pw == nullptr)
        return {QImage(), CaptureFailure::PortalMissing};
    const QVariantMap properties = screenCastProperties(bus, remainingMs(deadline));
    if ((properties.value(u"AvailableSourceTypes"_s).toUInt() & kSourceMonitor) == 0)
        return {QImage(), CaptureFailure::PortalMissing};

    SessionCloser closer(bus);
    const QString sessionToken = u"tintwell_"_s + QUuid::createUuid().toString(QUuid::Id128);
    RequestOutcome created =
        callRequest(bus, u"CreateSession"_s, {}, {{u"session_handle_token"_s, sessionToken}}, deadline);
    if (!created.answered)
        return {QImage(), created.failure, created.abandoned};
    if (created.response != 0)
        return {QImage(), refusalOf(created.response)};
    const QString sessionPath = created.results.value(u"session_handle"_s).toString();
    if (sessionPath.isEmpty())
        return {QImage(), CaptureFailure::PortalRefused};
    closer.setPath(sessionPath);
    const QDBusObjectPath session(sessionPath);

    QVariantMap sources{{u"types"_s, kSourceMonitor}, {u"multiple"_s, true}, {u"persist_mode"_s, kPersistUntilRevoked}};
    // The pointer is left out of the picture; where the compositor can tell its place beside the
    // picture, it does, and the pick's aim starts there.
    const QVariant cursorModes = properties.value(u"AvailableCursorModes"_s);
    if (cursorModes.isValid() && (cursorModes.toUInt() & kCursorMetadata) != 0)
        sources.insert(u"cursor_mode"_s, kCursorMetadata);
    else if (cursorModes.isValid() && (cursorModes.toUInt() & kCursorHidden) != 0)
        sources.insert(u"cursor_mode"_s, kCursorHidden);
    if (!grant.isEmpty())
        sources.insert(u"restore_token"_s, grant);
    RequestOutcome selected = callRequest(bus, u"SelectSources"_s, {QVariant::fromValue(session)}, sources, deadline);
    if (!selected.answered)
        return {QImage(), selected.failure, selected.abandoned};
    if (selected.response != 0)
        return {QImage(), refusalOf(selected.response)};

    // No parent window: the desktop places its share dialog itself.
    RequestOutcome started = callRequest(bus, u"Start"_s, {QVariant::fromValue(session), QString()}, {}, deadline);
    if (!started.answered)
        return {QImage(), started.failure, started.abandoned};
    if (started.response != 0)
        return {QImage(), refusalOf(started.response)};
    // The token is good for one restore: each share hands out the next.
    writeGrant(started.results.value(u"restore_token"_s).toString());
    const std::vector<StreamInfo> streams = streamsOf(started.results);
    if (streams.empty())
        return {QImage(), CaptureFailure::Unreadable};

    QDBusMessage open =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenCastInterface, u"OpenPipeWireRemote"_s);
    open << QVariant::fromValue(session) << QVariantMap();
    const QDBusMessage opened = bus.call(open, QDBus::Block, remainingMs(deadline));
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().isEmpty())
        return {QImage(), opened.type() == QDBusMessage::ErrorMessage ? failureOf(QDBusError(opened))
                                                                      : CaptureFailure::PortalRefused};
    const QDBusUnixFileDescriptor remote = qdbus_cast<QDBusUnixFileDescriptor>(opened.arguments().constFirst());
    if (!remote.isValid())
        return {QImage(), CaptureFailure::PortalMissing};
    const int descriptor = ::fcntl(remote.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    if (descriptor < 0)
        return {QImage(), CaptureFailure::PortalMissing};

    FrameReader reader(*pw, descriptor);
    if (!reader.connected())
        return {QImage(), CaptureFailure::PortalMissing};
    for (const StreamInfo& stream : streams) {
        if (!reader.addStream(stream.node))
            return {QImage(), CaptureFailure::Unreadable};
    }
    switch (reader.wait(deadline)) {
    case kDone: break;
    case kWaitedTooLong: return {QImage(), CaptureFailure::TimedOut};
    case kFailed: return {QImage(), CaptureFailure::Unreadable};
    default: return {QImage(), CaptureFailure::None, true};
    }
    std::optional<QPoint> pointer;
    QImage desktop = compose(streams, reader.streams(), pointer);
    if (desktop.isNull())
        return {QImage(), CaptureFailure::Unreadable};
    return {std::move(desktop), CaptureFailure::None, false, pointer};
}

} // namespace tintwell
