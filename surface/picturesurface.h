#pragma once

// A picture surface: a rectangle with a background colour, a fore colour, an optional picture
// and a persistent image that everything is drawn into and read back from. It is what the large
// colour field, the swatches, the palette panel, the hue strip and the skinned frame are made
// of (a pick's overlay shows its screen snapshot on a surface of its own, screenpick/
// snapshotsurface.h). Coordinates are in the surface's scale (pixels, or twips at 15 per pixel)
// and count from the top-left of the inner area, inside the border.
//
// The pixels of lines and boxes are worked out in surface/raster.h and the mouse events turned
// into MouseArgs in surface/mouseargs.h; this class holds the image, shows it and asks for the
// repaints.

#include "colormodel/modcolor.h"
#include "surface/mouseargs.h"
#include "surface/raster.h"

#include <QFont>
#include <QFrame>
#include <QImage>

#include <cmath>
#include <cstdint>

namespace tintwell {

inline constexpr int kTwipsPerPixel = 15;

/// A length in twips as whole pixels, rounded to the nearest.
inline int twipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

enum class ScaleMode { Pixels, Twips };
enum class Border { None, Sunken };

/// The QRgb of a ColorValue (its low 24 bits) and back.
QRgb toRgb(ColorValue colour);
ColorValue fromRgb(QRgb pixel);

class PictureSurface : public QFrame
{
    Q_OBJECT

public:
    explicit PictureSurface(QWidget* parent = nullptr, ScaleMode scale = ScaleMode::Pixels,
                            Border border = Border::Sunken);

    ColorValue BackColor() const { return m_backColor; }
    /// Repaints the surface in the colour and erases everything drawn; the picture stays.
    void setBackColor(ColorValue colour);

    ColorValue ForeColor() const { return m_foreColor; }
    void setForeColor(ColorValue colour) { m_foreColor = colour; }

    /// The assigned picture; a null image when none is assigned.
    const QImage& Picture() const { return m_picture; }
    /// Shows the picture at the top-left, unscaled, under any later drawing; erases the drawing.
    void setPicture(const QImage& picture);

    DrawMode drawMode() const { return m_drawMode; }
    void setDrawMode(DrawMode mode) { m_drawMode = mode; }

    double CurrentX = 0;
    double CurrentY = 0;

    /// The font Print uses (family, point size, bold).
    QFont& font() { return m_font; }

    /// Inner width and height in the surface's scale.
    double ScaleWidth() const;
    double ScaleHeight() const;

    /// Erases all drawing and text, keeps the picture, and puts CurrentX and CurrentY at 0.
    void Cls();

    /// The ColorValue of the pixel shown at (x, y); -1 outside the inner area.
    ColorValue Point(double x, double y) const;

    /// A line from (x1, y1) up to but not including (x2, y2): in the fore colour, or in colour.
    /// In invert mode every pixel touched is complemented and the colour is ignored.
    void Line(double x1, double y1, double x2, double y2);
    void Line(double x1, double y1, double x2, double y2, ColorValue colour);
    /// The outline and the filled box of the rectangle from (x1, y1) to (x2, y2): the rectangle
    /// covers the pixels from the first corner up to but not including the second, so boxes
    /// sharing an edge coordinate tile without gaps or overlap.
    void Box(double x1, double y1, double x2, double y2, ColorValue colour);
    void FilledBox(double x1, double y1, double x2, double y2, ColorValue colour);

    /// Text at (CurrentX, CurrentY), the top of its line, in the fore colour and the current font,
    /// with a transparent background; the draw mode does not apply. Moves CurrentY to the next
    /// line and CurrentX to 0.
    void Print(const QString& text);
    /// A number of 0 or more prints as a blank, its digits and a blank.
    void Print(int number);

    /// Copies the source rectangle of picture, stretched, into the destination rectangle; all
    /// in the surface's scale.
    void PaintPicture(const QImage& picture, double x, double y, double w, double h, double sx, double sy, double sw,
                      double sh);

    /// The persistent image of the inner area, one pixel per device-independent pixel.
    const QImage& image() const
    {
        syncImageSize();
        return m_image;
    }

    /// Whether a press on the border is reported too (off by default: the border is not part of
    /// the surface, so a press there goes nowhere).
    void setReportsBorderPresses(bool on) { m_reportsBorderPresses = on; }

    /// Whether pointer moves with no button held are reported.
    void setReportsHover(bool on) { setMouseTracking(on); }

    /// A number that changes whenever the image may have changed (drawing, Cls, picture,
    /// background, size) and that no other surface ever has: an equal stamp means the image still
    /// holds exactly what it held when the stamp was read.
    std::uint64_t contentStamp() const
    {
        syncImageSize();
        return m_contentStamp;
    }

    /// Holds back the repaint requests of the drawing done while it lives and makes one at its
    /// end if anything changed. Qt would paint once for many requests anyway; what the batch
    /// saves is the requests themselves: each adds its rectangle to the widget's dirty region,
    /// which hundreds of small boxes (a grid's outlines) make costly to build. The image's size
    /// is also checked once for the batch instead of at every drawing. Batches nest; the surface
    /// must not be resized while one lives.
    class UpdateBatch
    {
    public:
        explicit UpdateBatch(PictureSurface& surface);
        ~UpdateBatch();
        UpdateBatch(const UpdateBatch&) = delete;
        UpdateBatch& operator=(const UpdateBatch&) = delete;

    private:
        PictureSurface& m_surface;
    };

Q_SIGNALS:
    void mouseDown(const tintwell::MouseArgs& args);
    void mouseMove(const tintwell::MouseArgs& args);
    void mouseUp(const tintwell::MouseArgs& args);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The border over its whole width, whatever the screen's scale.
    void paintBorder(QPainter& painter);
    double unitsPerPixel() const { return m_scale == ScaleMode::Twips ? kTwipsPerPixel : 1.0; }
    int toPixel(double units) const;
    MouseArgs argsOf(const QMouseEvent& event) const;
    bool reportsPressAt(const QPointF& position) const;
    void resetImage();
    void syncImageSize() const;
    void syncUnlessBatched() const;
    void changed();
    void changed(const QRect& pixels);
    /// Asks for a repaint of those pixels of the image, if any.
    void updatePixels(const QRect& pixels);
    void drawn();
    void drawn(const QRect& pixels);
    void adoptSize();

    ScaleMode m_scale;
    ColorValue m_backColor = kBlack;
    ColorValue m_foreColor = kBlack;
    DrawMode m_drawMode = DrawMode::Copy;
    QImage m_picture;
    QImage m_image;
    QFont m_font;
    bool m_pressedInside = false;
    // A double click's second press was reported; its release is the end of the second click.
    bool m_inSecondClick = false;
    bool m_reportsBorderPresses = false;
    // The image holds only the background and the picture, as the last reset left it.
    bool m_pristine = false;
    ColorValue m_pristineColour = kBlack;
    std::uint64_t m_contentStamp = 0;
    int m_batchDepth = 0;
    bool m_heldWhole = false;
    QRect m_heldPixels;
};

} // namespace tintwell
