#include "screenpick/screenapi.h"

#include "screenpick/capturebackend.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/wlrscreencopy.h"
#include "surface/platform.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace tintwell {

namespace {

std::atomic<int> g_livePictures{0};

ScreenGrabber& grabber()
{
    static ScreenGrabber current = grabScreen;
    return current;
}

// A monitor and the device pixels it covers on the desktop.
struct MonitorArea
{
    QScreen* screen;
    QRect device;
};

// On X11 Qt keeps a monitor's position in device pixels and scales only its size, so the device
// rectangle starts where the logical one does. A Wayland compositor places its outputs in
// logical pixels, each output with a scale of its own: there the device rectangles start at the
// logical position times the largest scale, which keeps outputs of different scales from
// overlapping and, where every output has the same scale, is exactly where their pixels lie.
QRect deviceRectOf(const QScreen* screen)
{
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    const QSize size(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    if (!onWayland())
        return QRect(logical.topLeft(), size);
    qreal largest = ratio;
    for (const QScreen* sibling : screen->virtualSiblings())
        largest = std::max(largest, sibling->devicePixelRatio());
    return QRect((QPointF(logical.topLeft()) * largest).toPoint(), size);
}

// One picture of area from the monitors' own pictures, each with the device rectangle it covers;
// black where no monitor shows anything.
ScreenAPI::Picture composed(const std::vector<std::pair<QImage, QRect>>& parts, QRect area, qreal ratio)
{
    if (parts.size() == 1 && parts.front().second == area && parts.front().first.size() == area.size()) {
        QImage bitmap = parts.front().first.convertToFormat(QImage::Format_RGB32);
        bitmap.setDevicePixelRatio(ratio);
        return ScreenAPI::CreateBitmapPicture(std::move(bitmap));
    }
    QImage bitmap(area.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    {
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const auto& [shown, device] : parts) {
            const QRect inside = device & area;
            painter.drawImage(inside.topLeft() - area.topLeft(), shown, inside.translated(-device.topLeft()));
        }
    }
    bitmap.setDevicePixelRatio(ratio);
    return ScreenAPI::CreateBitmapPicture(std::move(bitmap));
}

std::vector<MonitorArea> desktopMonitors()
{
    std::vector<MonitorArea> monitors;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return monitors;
    for (QScreen* screen : primary->virtualSiblings())
        monitors.push_back({screen, deviceRectOf(screen)});
    return monitors;
}

QRect deviceDesktop(const std::vector<MonitorArea>& monitors)
{
    QRect united;
    for (const MonitorArea& monitor : monitors)
        united = united.united(monitor.device);
    return united;
}

// A point in the logical desktop coordinates of window's monitor, in device pixels.
QPoint toDevice(const QWindow& window, QPoint logical)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return logical;
    const QPoint origin = screen->geometry().topLeft();
    const QPointF scaled = QPointF(logical - origin) * screen->devicePixelRatio();
    return origin + scaled.toPoint();
}

} // namespace

namespace ScreenAPI {

BitmapPicture::BitmapPicture(QImage bitmap) : m_bitmap(std::move(bitmap)), m_pending(sharedGrabPending(m_bitmap))
{
    ++g_livePictures;
}

const QImage& BitmapPicture::bitmap() const
{
    if (m_pending) {
        m_pending = false;
        if (!finishSharedGrab(m_bitmap))
            m_bitmap.fill(Qt::black);
    }
    return m_bitmap;
}

QImage BitmapPicture::part(const QRect& area) const
{
    if (m_pending) {
        QImage read = readSharedGrabPart(m_bitmap, area);
        if (!read.isNull())
            return read;
    }
    return bitmap().copy(area);
}

std::vector<ServerCopy> BitmapPicture::serverCopies() const
{
    std::vector<ServerCopy> copies;
    for (const auto& [device, read] : m_reads) {
        if (const quint32 pixmap = serverCopyOf(read))
            copies.push_back({device, pixmap});
    }
    return copies;
}

void BitmapPicture::keepServerCopy(const QRect& device, const QImage& read)
{
    if (serverCopyOf(read))
        m_reads.emplace_back(device, read);
}

void BitmapPicture::patch(QPoint at, const QImage& pixels)
{
    bitmap(); // the pixels read for the picture come in first, and are not written over later
    const QImage source = pixels.convertToFormat(m_bitmap.format());
    const QRect area = QRect(at, source.size()).intersected(m_bitmap.rect());
    if (area.isEmpty())
        return;
    const int pixelBytes = m_bitmap.depth() / 8;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::memcpy(m_bitmap.scanLine(y) + qsizetype(area.left()) * pixelBytes,
                    source.constScanLine(y - at.y()) + qsizetype(area.left() - at.x()) * pixelBytes,
                    size_t(area.width()) * size_t(pixelBytes));
    }
}

BitmapPicture::~BitmapPicture() { --g_livePictures; }

int BitmapPicture::liveCount() { return g_livePictures.load(); }

Picture CaptureScreen() { return captureDesktop().picture; }

Picture CaptureWindow(const QWindow* window, bool clientArea, int left, int top, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const std::vector<MonitorArea> monitors = desktopMonitors();
    if (monitors.empty())
        return nullptr;
    const QRect desktop = deviceDesktop(monitors);

    qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QPoint corner = desktop.topLeft();
    if (window) {
        ratio = window->devicePixelRatio();
        corner = toDevice(*window, clientArea ? window->geometry().topLeft() : window->frameGeometry().topLeft());
    }
    const QRectF wanted(QPointF(corner) + QPointF(left, top) * ratio, QSizeF(width, height) * ratio);
    const QRect area = wanted.toAlignedRect() & desktop;
    if (area.isEmpty())
        return nullptr;

    // Each monitor is read once, whole, and the part of it inside the area is copied.
    std::vector<std::pair<QImage, QRect>> parts;
    for (const MonitorArea& monitor : monitors) {
        if (!monitor.device.intersects(area))
            continue;
        QImage shown = grabber()(monitor.screen);
        if (shown.isNull())
            return nullptr;
        shown.setDevicePixelRatio(1);
        parts.emplace_back(std::move(shown), monitor.device);
    }
    // A picture of the whole desktop keeps the monitors' pixels that the X server holds, for the
    // overlay to show.
    const bool wholeDesktop = area == desktop;
    if (parts.size() == 1 && parts.front().second == area && parts.front().first.size() == area.size()
        && parts.front().first.format() == QImage::Format_RGB32) {
        // The read itself, whose pixels may still be on their way.
        QImage bitmap = std::move(parts.front().first);
        bitmap.setDevicePixelRatio(ratio);
        Picture picture = CreateBitmapPicture(bitmap);
        if (picture && wholeDesktop)
            picture->keepServerCopy(area, bitmap);
        return picture;
    }
    for (auto& [shown, device] : parts)
        finishGrab(shown);
    const bool converted =
        parts.size() == 1 && parts.front().second == area && parts.front().first.size() == area.size();
    Picture picture = composed(parts, area, ratio);
    if (picture && wholeDesktop && !converted) {
        for (const auto& [shown, device] : parts)
            picture->keepServerCopy(device, shown);
    }
    return picture;
}

Picture CreateBitmapPicture(QImage bitmap)
{
    if (bitmap.isNull())
        return nullptr;
    return std::make_unique<BitmapPicture>(std::move(bitmap));
}

} // namespace ScreenAPI

QRect deviceRect(const QScreen* screen) { return screen ? deviceRectOf(screen) : QRect(); }

QRect deviceDesktopRect() { return deviceDesktop(desktopMonitors()); }

QImage grabScreen(QScreen* screen)
{
    if (!screen)
        return {};
    // On X11 the monitor's part of the root window is copied on the server and read from there
    // through shared memory when its pixels are wanted, where the server allows it; else read
    // through shared memory at once; Qt's read is the way everywhere else.
    const QRect device = deviceRectOf(screen);
    QImage shown = copyX11Shared(device);
    if (shown.isNull())
        shown = grabX11Shared(device);
    if (shown.isNull())
        return screen->grabWindow(0).toImage();
    shown.setDevicePixelRatio(screen->devicePixelRatio());
    return shown;
}

bool finishGrab(QImage& image)
{
    if (finishSharedGrab(image))
        return true;
    image.fill(Qt::black);
    return false;
}

void setScreenGrabber(ScreenGrabber replacement)
{
    grabber() = replacement ? std::move(replacement) : ScreenGrabber(grabScreen);
}

QRect desktopRect()
{
    const std::vector<MonitorArea> monitors = desktopMonitors();
    if (monitors.empty())
        return {};
    const QRect device = deviceDesktop(monitors);
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    // Rounded up, so that the last device pixel is covered when the size does not divide.
    return QRect(device.topLeft(), QSize(static_cast<int>(std::ceil(device.width() / ratio)),
                                         static_cast<int>(std::ceil(device.height() / ratio))));
}

Capture captureOwnRead()
{
    const QRect desktop = desktopRect();
    if (desktop.isEmpty())
        return {nullptr, CaptureFailure::NoScreen};
    ScreenAPI::Picture picture = ScreenAPI::CaptureWindow(nullptr, false, 0, 0, desktop.width(), desktop.height());
    const CaptureFailure failure = picture ? CaptureFailure::None : CaptureFailure::ScreenUnreadable;
    return {std::move(picture), failure};
}

ScreenAPI::Picture pictureOfOutputs(const std::vector<OutputPicture>& outputs)
{
    const std::vector<MonitorArea> monitors = desktopMonitors();
    if (outputs.empty() || monitors.empty())
        return nullptr;
    std::vector<std::pair<QImage, QRect>> parts;
    for (const MonitorArea& monitor : monitors) {
        // Outputs are known by name; a nameless one only where it is the only one.
        const auto shown = std::find_if(outputs.begin(), outputs.end(), [&](const OutputPicture& output) {
            return output.name.isEmpty() ? outputs.size() == 1 && monitors.size() == 1
                                         : output.name == monitor.screen->name();
        });
        if (shown == outputs.end() || shown->image.size() != monitor.device.size())
            return nullptr;
        parts.emplace_back(shown->image, monitor.device);
    }
    return composed(parts, deviceDesktop(monitors), QGuiApplication::primaryScreen()->devicePixelRatio());
}

Capture captureDesktop()
{
    std::optional<Capture> outcome;
    const std::unique_ptr<CaptureBackend> backend = makeCaptureBackend();
    backend->capture([&outcome](Capture capture) { outcome = std::move(capture); });
    // A fallback starts only once the way before it has answered: each is waited for in turn.
    while (!outcome && backend->isBusy())
        backend->finish();
    if (!outcome)
        return {nullptr, CaptureFailure::ScreenUnreadable};
    return std::move(*outcome);
}

} // namespace tintwell
