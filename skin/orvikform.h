#pragma once

// The skinned frame: paints a borderless window's frame from one artwork bitmap stretched to any
// size, draws the window's icon and caption on the title band, shows a close button with hover and
// press images, moves the window when its title band is dragged, and rounds the window's corners.
//
// The control's face is a picture surface in twips with persistent drawing; the frame is painted
// into it and shown as the control's own background, so the host's controls, added as children,
// sit on top of it.

#include "surface/mouseargs.h"
#include "surface/picturesurface.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QString>

#include <array>

class QLabel;

namespace tintwell {

/// The region of a width x height pixel rectangle whose four corners are rounded by ellipses
/// corner pixels wide and high: in each corner the pixels outside the ellipse through the corner
/// box's pixel centres are left out (corner 5 leaves out the corner pixel and its two neighbours
/// on the edges). A corner below 2 gives the plain rectangle; a corner larger than a side is
/// taken as that side. An empty region when width or height is 0 or less.
QRegion roundRectRegion(int width, int height, int corner);

/// True when the window system shows a shaped window through its transparent pixels rather than
/// through its mask (a platform whose name starts with "wayland"); false on X11.
bool shapesByTransparency(const QString& platformName);

class OrvikForm : public PictureSurface
{
    Q_OBJECT

public:
    /// The smallest size the frame is painted at, in twips: a repaint sets a width or height not
    /// above it to it (in whole pixels, 117 x 73).
    static constexpr int kMinWidth = 1750;
    static constexpr int kMinHeight = 1100;
    /// The close glyph's bitmap numbers: normal, hover, pressed.
    static constexpr int kCloseNormal = 102;
    static constexpr int kCloseHover = 103;
    static constexpr int kClosePressed = 104;

    explicit OrvikForm(QWidget* parent = nullptr);

    /// Gives the target a rounded outline: targetRegion of its width and height in twips becomes
    /// the target's mask, so nothing of it outside the region is drawn or takes the pointer. A
    /// null target is ignored. Where the window system shapes by transparency (Wayland), a
    /// target window not yet shown is made translucent too, so that what lies behind it shows
    /// outside the region: call it once before the window is first shown.
    void SetRgn(QWidget* target, int corner);
    /// The region SetRgn gives a target of the size in twips: the size converted to pixels and
    /// taken to the nearest whole number, then roundRectRegion with the corner in pixels.
    static QRegion targetRegion(double widthTwips, double heightTwips, int corner);

    /// The window that a drag on the title band moves; writing it does not repaint.
    QWidget* hwnd() const { return m_hwnd; }
    void setHwnd(QWidget* window) { m_hwnd = window; }

    QString Caption() const { return m_caption; }
    /// Stores the text and repaints the frame with it at once.
    void setCaption(const QString& caption);

    /// The face's picture, drawn on the title band before the caption; a null image when there is
    /// none. Initially the 16 x 16 default icon.
    QImage Icon() const { return m_icon; }
    /// Sets the face's picture (a null image for none) and repaints with the stored caption. Only
    /// the picture's top-left 16 x 16 pixels are shown.
    void setIcon(const QImage& icon);

    /// Paints the whole frame over the previous drawing: enlarges a control below 1750 x 1100
    /// twips first (the size change repaints at the new size before this one goes on), then the
    /// artwork's nine pieces, the close button's place, the drag handle's width, the rounded
    /// outline, the caption and the client area's background.
    void DrawFrame(const QString& text);

    /// The frame artwork, bitmap 101; hidden, it is only painted from.
    const QImage& ImgJack() const { return m_imgJack; }
    /// The drag handle along the title band: transparent, 375 twips high.
    QLabel* LbJack() const { return m_lbJack; }
    /// The close button: shows the close glyph and the hand pointer.
    QLabel* ImgClose() const { return m_imgClose; }
    /// The number of the close glyph shown: kCloseNormal, kCloseHover or kClosePressed.
    int closeGlyph() const { return m_closeGlyph; }

Q_SIGNALS:
    /// A click on the close button.
    void UnloadClick();
    /// A click or a double click on the face.
    void Click();
    void DblClick();
    /// The pointer moves over the face (after the close glyph has become the pressed one), or a
    /// button is released or pressed over it; positions in twips.
    void MouseMove(const tintwell::MouseArgs& args);
    void MouseUp(const tintwell::MouseArgs& args);
    void MouseDown(const tintwell::MouseArgs& args);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCloseGlyph(int number);
    void resizeAndRepaint(int width, int height);
    void ImgClose_MouseMove();
    void ImgClose_MouseDown();
    void ImgClose_Click();
    void LbJack_MouseDown(const MouseArgs& args, const QPoint& globalPosition);
    void LbJack_MouseMove(const QPoint& globalPosition, bool leftHeld);
    void endMove();

    QString m_caption;
    QPointer<QWidget> m_hwnd;
    QImage m_icon;
    QImage m_imgJack;
    std::array<QPixmap, 3> m_closePictures;
    QLabel* m_lbJack = nullptr;
    QLabel* m_imgClose = nullptr;
    int m_closeGlyph = kCloseNormal;
    bool m_closePressed = false;
    int m_resizeEvents = 0;

    // The window move: started by a left press on the drag handle, ended by the release (or,
    // when the window system ran it, by the first pointer move without the button).
    bool m_moving = false;
    bool m_movedBySystem = false;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};

} // namespace tintwell
