#include "skin/orvikform.h"

#include "resources/artwork.h"
#include "surface/platform.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tintwell {

namespace {

constexpr ColorValue kCaptionShadow = kWhite;
constexpr ColorValue kCaptionColour = 10895874; // red 2, green 66, blue 166
constexpr ColorValue kClientColour = 16774891;  // red 235, green 246, blue 255
constexpr int kRegionCorner = 5;

// Design places and sizes in twips.
constexpr int kDesignWidth = 4620;
constexpr int kDesignHeight = 3735;
constexpr int kCloseDesignLeft = 3320;
constexpr int kCloseDesignTop = 120;
constexpr int kJackHeight = 375;
constexpr int kJackDesignWidth = 3135;
constexpr int kTitleRightMargin = 700;
constexpr int kCloseRightMargin = 370;
constexpr int kCloseTop = 100;
constexpr int kIconLeft = 100;
constexpr int kIconTop = 80;
constexpr int kIconSize = 240;
constexpr int kCaptionLeftWithIcon = 401;
constexpr int kCaptionLeft = 101;
constexpr int kCaptionTop = 100;

// A place or length in twips along one side: offset, plus the whole length of that side when
// fromEnd is set (so a negative offset counts back from the right or bottom edge).
struct Twips
{
    double offset;
    bool fromEnd = false;

    double of(double sideLength) const { return fromEnd ? sideLength + offset : offset; }
};

constexpr Twips whole{0, true};
constexpr Twips beforeEnd(double twips) { return {-twips, true}; }

// One piece of the frame: a rectangle of the artwork (101.bmp) stretched onto a rectangle of
// the face. On the face, the sides are the face's width and height; in the artwork, the
// artwork's.
struct FramePiece
{
    const char* name;
    Twips x, y, width, height;             // on the face
    Twips artX, artY, artWidth, artHeight; // in the artwork
};

// In painting order: later pieces cover earlier ones, so the bands and borders go first, then
// the corners. The top-right corner is drawn 20 twips narrower than its artwork, squeezed.
constexpr FramePiece kFramePieces[] = {
    {"title band", {420}, {0}, whole, {600}, {420}, {0}, {120}, {600}},
    {"bottom band", {420}, beforeEnd(600), whole, {600}, {420}, beforeEnd(600), {120}, {600}},
    {"left border", {0}, {0}, {200}, whole, {0}, {880}, {200}, {40}},
    {"right border", beforeEnd(210), {0}, {210}, whole, beforeEnd(210), {880}, {210}, {40}},
    {"top-left corner", {0}, {0}, {450}, {600}, {0}, {0}, {450}, {600}},
    {"bottom-left corner", {0}, beforeEnd(600), {450}, {600}, {0}, beforeEnd(600), {450}, {600}},
    {"top-right corner", beforeEnd(1665), {0}, {1640}, {435}, beforeEnd(1665), {0}, {1660}, {435}},
    {"bottom-right corner",
     beforeEnd(1665),
     beforeEnd(525),
     {1665},
     {525},
     beforeEnd(1665),
     beforeEnd(525),
     {1665},
     {525}},
};

QImage skinBitmap(int number) { return compiledPicture(QStringLiteral(":/skin/%1.bmp").arg(number)); }

} // namespace

QRegion roundRectRegion(int width, int height, int corner)
{
    if (width <= 0 || height <= 0)
        return {};
    const int cornerWidth = std::min(corner, width);
    const int cornerHeight = std::min(corner, height);
    if (cornerWidth < 2 || cornerHeight < 2)
        return QRegion(0, 0, width, height);
    // The corner ellipse passes through the centres of the corner box's outer pixels: its
    // semi-axes are (corner - 1) / 2 pixels, its centre that far in from both edges.
    const double a = (cornerWidth - 1) / 2.0;
    const double b = (cornerHeight - 1) / 2.0;
    constexpr double kEpsilon = 1e-9;
    QRegion region;
    int firstFullRow = 0;
    for (int y = 0; y < b; ++y) {
        const double dy = (b - y) / b;
        const double halfWidth = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const int inset = static_cast<int>(std::ceil(a - halfWidth - kEpsilon));
        region += QRect(inset, y, width - 2 * inset, 1);
        region += QRect(inset, height - 1 - y, width - 2 * inset, 1);
        firstFullRow = y + 1;
    }
    if (height - 2 * firstFullRow > 0)
        region += QRect(0, firstFullRow, width, height - 2 * firstFullRow);
    return region;
}

OrvikForm::OrvikForm(QWidget* parent) : PictureSurface(parent, ScaleMode::Twips, Border::None)
{
    resize(twipsToPixels(kDesignWidth), twipsToPixels(kDesignHeight));
    setBackColor(kWhite);
    m_icon = compiledPicture(QStringLiteral(":/icons/tintwell-16.png")).convertToFormat(QImage::Format_ARGB32);
    setPicture(m_icon);

    m_lbJack = new QLabel(this);
    m_lbJack->setGeometry(0, 0, twipsToPixels(kJackDesignWidth), twipsToPixels(kJackHeight));
    m_lbJack->setMouseTracking(true); // sees the pointer come back after a move the system ran
    m_lbJack->installEventFilter(this);

    m_imgClose = new QLabel(this);
    m_imgClose->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_imgClose->setMouseTracking(true); // its hover glyph follows every pointer move over it
    m_imgClose->installEventFilter(this);

    // Initialize: the artwork, the normal close glyph, the hand pointer over the close button.
    m_imgJack = skinBitmap(101).convertToFormat(QImage::Format_RGB32);
    for (int number : {kCloseNormal, kCloseHover, kClosePressed})
        m_closePictures[number - kCloseNormal] = QPixmap::fromImage(skinBitmap(number));
    m_imgClose->setPixmap(m_closePictures[0]);
    m_imgClose->setFixedSize(m_closePictures[0].size());
    m_imgClose->move(twipsToPixels(kCloseDesignLeft), twipsToPixels(kCloseDesignTop));
    m_imgClose->setCursor(QCursor(QPixmap::fromImage(compiledPicture(QStringLiteral(":/skin/cursor101.png"))), 5, 0));

    // The face raises its own mouse events to the host.
    setReportsHover(true);
    connect(this, &PictureSurface::mouseDown, this, &OrvikForm::MouseDown);
    connect(this, &PictureSurface::mouseUp, this, &OrvikForm::MouseUp);
    connect(this, &PictureSurface::mouseMove, this, &OrvikForm::MouseMove);
    connect(this, &PictureSurface::clicked, this, &OrvikForm::Click);
    connect(this, &PictureSurface::doubleClicked, this, &OrvikForm::DblClick);
}

void OrvikForm::setCaption(const QString& caption)
{
    m_caption = caption;
    DrawFrame(m_caption);
}

void OrvikForm::setIcon(const QImage& icon)
{
    m_icon = icon.isNull() ? QImage() : icon.convertToFormat(QImage::Format_ARGB32);
    setPicture(m_icon);
    DrawFrame(m_caption);
}

QRegion OrvikForm::targetRegion(double widthTwips, double heightTwips, int corner)
{
    return roundRectRegion(twipsToPixels(widthTwips), twipsToPixels(heightTwips), corner);
}

bool shapesByTransparency(const QString& platformName) { return isWaylandPlatform(platformName); }

void OrvikForm::SetRgn(QWidget* target, int corner)
{
    if (!target)
        return;
    // A Wayland compositor takes a window's mask only as the part that takes the pointer, and
    // shows the rest of its buffer as it is. There the window is translucent as well: nothing is
    // painted outside the mask, so those pixels stay transparent and the desktop shows through
    // them. A window takes the translucency only before it is first shown.
    if (target->isWindow() && !target->testAttribute(Qt::WA_WState_Created) && onWayland())
        target->setAttribute(Qt::WA_TranslucentBackground);
    target->setMask(
        targetRegion(target->width() * double(kTwipsPerPixel), target->height() * double(kTwipsPerPixel), corner));
}

void OrvikForm::resizeAndRepaint(int width, int height)
{
    const QSize before = size();
    const int seen = m_resizeEvents;
    resize(width, height);
    if (size() != before && m_resizeEvents == seen) {
        // A hidden widget hears of a new size only when it is shown; the frame follows the size
        // now, as it does on screen.
        QResizeEvent event(size(), before);
        QCoreApplication::sendEvent(this, &event);
    }
}

void OrvikForm::DrawFrame(const QString& text)
{
    // Twips, read afresh at each use: a nested repaint may have changed the size.
    const auto W = [this] { return width() * double(kTwipsPerPixel); };
    const auto H = [this] { return height() * double(kTwipsPerPixel); };

    if (H() <= kMinHeight)
        resizeAndRepaint(width(), twipsToPixels(kMinHeight));
    if (W() <= kMinWidth)
        resizeAndRepaint(twipsToPixels(kMinWidth), height());

    const double aw = m_imgJack.width() * double(kTwipsPerPixel);
    const double ah = m_imgJack.height() * double(kTwipsPerPixel);
    for (const FramePiece& piece : kFramePieces) {
        const double w = W(), h = H();
        PaintPicture(m_imgJack, piece.x.of(w), piece.y.of(h), piece.width.of(w), piece.height.of(h), piece.artX.of(aw),
                     piece.artY.of(ah), piece.artWidth.of(aw), piece.artHeight.of(ah));
    }
    // The icon over the top-left corner.
    const bool hasIcon = !m_icon.isNull();
    if (hasIcon)
        PaintPicture(m_icon, kIconLeft, kIconTop, kIconSize, kIconSize, 0, 0, kIconSize, kIconSize);

    const double closeWidth = m_imgClose->width() * double(kTwipsPerPixel);
    m_imgClose->move(twipsToPixels(ScaleWidth() - closeWidth - kCloseRightMargin), twipsToPixels(kCloseTop));
    m_imgClose->raise(); // above the host's controls as well
    m_lbJack->resize(twipsToPixels(W() - kTitleRightMargin), m_lbJack->height());

    SetRgn(this, kRegionCorner);

    // The caption: a white print one twip lower, then the blue one over it.
    font().setBold(true);
    const int captionLeft = hasIcon ? kCaptionLeftWithIcon : kCaptionLeft;
    setForeColor(kCaptionShadow);
    CurrentX = captionLeft;
    CurrentY = kCaptionTop + 1;
    Print(text);
    setForeColor(kCaptionColour);
    CurrentX = captionLeft;
    CurrentY = kCaptionTop;
    Print(text);

    FilledBox(50, 415, W() - 78, H() - 90, kClientColour);
}

void OrvikForm::resizeEvent(QResizeEvent* event)
{
    PictureSurface::resizeEvent(event);
    ++m_resizeEvents;
    DrawFrame(m_caption);
}

void OrvikForm::showEvent(QShowEvent* event)
{
    PictureSurface::showEvent(event);
    DrawFrame(m_caption);
}

void OrvikForm::setCloseGlyph(int number)
{
    m_closeGlyph = number;
    m_imgClose->setPixmap(m_closePictures[number - kCloseNormal]);
}

void OrvikForm::mouseMoveEvent(QMouseEvent* event)
{
    if (m_moving && !(event->buttons() & Qt::LeftButton))
        endMove();
    setCloseGlyph(kClosePressed);
    PictureSurface::mouseMoveEvent(event); // raises MouseMove
}

void OrvikForm::ImgClose_MouseMove() { setCloseGlyph(kCloseHover); }

void OrvikForm::ImgClose_MouseDown() { setCloseGlyph(kClosePressed); }

void OrvikForm::ImgClose_Click() { Q_EMIT UnloadClick(); }

void OrvikForm::LbJack_MouseDown(const MouseArgs& args, const QPoint& globalPosition)
{
    if (args.button != kLeftButton)
        return;
    QWidget* window = m_hwnd ? m_hwnd->window() : nullptr;
    if (!window)
        return; // no window to move
    setCursor(Qt::SizeAllCursor);
    m_moving = true;
    // The window system runs the move where it can; without a window manager the control moves
    // the window itself on the pointer moves that follow, until the release.
    QWindow* handle = window->windowHandle();
    m_movedBySystem = handle && handle->startSystemMove();
    m_pressGlobal = globalPosition;
    m_windowStart = window->pos();
}

void OrvikForm::LbJack_MouseMove(const QPoint& globalPosition, bool leftHeld)
{
    if (!m_moving)
        return;
    // A move the window system runs takes the release itself: the first pointer move without
    // the button tells that it is over.
    if (!leftHeld) {
        endMove();
        return;
    }
    if (!m_movedBySystem && m_hwnd)
        m_hwnd->window()->move(m_windowStart + (globalPosition - m_pressGlobal));
}

void OrvikForm::endMove()
{
    m_moving = false;
    m_movedBySystem = false;
    unsetCursor();
}

bool OrvikForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool isMouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                         || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
    if (!isMouse || (watched != m_imgClose && watched != m_lbJack))
        return PictureSurface::eventFilter(watched, event);

    // Both children take their mouse events themselves: none reaches the face.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == m_imgClose) {
        switch (type) {
        case QEvent::MouseMove: ImgClose_MouseMove(); break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Any button shows the pressed glyph; a click is the left button's alone.
            if (mouse->button() == Qt::LeftButton)
                m_closePressed = true;
            ImgClose_MouseDown();
            break;
        default: {
            if (mouse->button() != Qt::LeftButton)
                break;
            const bool click = m_closePressed && m_imgClose->rect().contains(mouse->position().toPoint());
            m_closePressed = false;
            if (click)
                ImgClose_Click();
            break;
        }
        }
        return true;
    }

    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        LbJack_MouseDown(toMouseArgs(*mouse, QPointF(), kTwipsPerPixel), mouse->globalPosition().toPoint());
        break;
    case QEvent::MouseMove:
        LbJack_MouseMove(mouse->globalPosition().toPoint(), mouse->buttons() & Qt::LeftButton);
        break;
    default:
        if (m_moving && mouse->button() == Qt::LeftButton)
            endMove();
        break;
    }
    return true;
}

} // namespace tintwell
