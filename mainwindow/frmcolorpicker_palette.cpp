// The palette panel, its three views and the hue strip.

#include "mainwindow/frmcolorpicker.h"

#include "colormodel/colortables.h"
#include "colormodel/cssnames.h"
#include "mainwindow/texts.h"
#include "palette/grids.h"
#include "palette/modbmp.h"
#include "palette/shadesquare.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QToolTip>

#include <span>

namespace tintwell {

void frmColorPicker::opPal_Click(int index)
{
    switch (index) {
    case 0: ShowGradientPalette(m_state.committed()); break;
    case 1: ShowStandardPalette(kNoColor); break;
    default: ShowWebPalette(kNoColor); break;
    }
}

void frmColorPicker::ShowStandardPalette(ColorValue mark)
{
    drawStandardGrid(*pcMain, std::span(kStandardColors), mark, m_standardGrid);
}

void frmColorPicker::ShowWebPalette(ColorValue mark)
{
    drawWebGrid(*pcMain, std::span(m_state.webColours()).subspan(1), mark, m_webGrid);
}

bool frmColorPicker::showWebCellName(const QPoint& pos, const QPoint& globalPos)
{
    if (!opPal[2]->isChecked())
        return false;
    const QPoint inner = pos - pcMain->contentsRect().topLeft();
    const int cell = webGridCellAt(inner.x(), inner.y(), pcMain->ScaleWidth(), pcMain->ScaleHeight());
    const std::vector<ColorValue>& colours = m_state.webColours(); // entry 0 is no colour
    if (cell < 0 || static_cast<std::size_t>(cell) + 1 >= colours.size())
        return false;
    const CssColourName name = cssColourName(colours[static_cast<std::size_t>(cell) + 1]);
    QToolTip::showText(globalPos, texts::cssName(name.name, name.exact), pcMain);
    return true;
}

void frmColorPicker::pcMain_MouseDown(const MouseArgs& args)
{
    PaletteDragging = true;
    const ColorValue picked = pcMain->Point(args.x, args.y);
    if (args.shift == kShiftMask) {
        // The double click's first click has blended already.
        if (!args.secondClick)
            ShowGradient(m_state.committed(), picked);
    } else {
        ShowColors(picked);
    }
}

void frmColorPicker::pcMain_MouseMove(const MouseArgs& args)
{
    if (PaletteDragging)
        ShowColors(pcMain->Point(args.x, args.y));
}

void frmColorPicker::pcMain_MouseUp(const MouseArgs& args)
{
    Q_UNUSED(args);
    PaletteDragging = false;
}

void frmColorPicker::pcVertical_MouseUp(const MouseArgs& args)
{
    const ColorValue picked = pcVertical->Point(args.x, args.y);
    // The release of a double click's second click would blend the first one's colour with itself.
    if (args.shift != 0 && args.secondClick)
        return;
    if (args.shift != 0)
        ShowGradient(m_state.committed(), picked);
    else
        ShowColors(picked);
    // The panel and the field repaint from the event loop once the release has been handled, as
    // every other control's do.
    if (opPal[0]->isChecked())
        ShowGradientPalette(picked);
}

bool frmColorPicker::ShowGradientPalette(ColorValue colour)
{
    if (colour < 0)
        return false;
    Screen::setMousePointer(Screen::kBusyPointer);
    // A typed colour above 16777215 renders as the colour its swatch shows.
    std::vector<std::uint8_t> buffer = shadeSquareBuffer(colour & kWhite, m_state.depth());

    // The file is created exclusively under a fresh name in the user's temporary folder, so no
    // planted file or link is ever followed or overwritten; it lives only for this rendering.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tintwell-shade-XXXXXX.bmp"));
    bool done = file.open() && modBMP::WriteBitmapFile(kShadeSquareSize, kShadeSquareSize, buffer, file) && file.flush()
                && file.seek(0);
    QImage picture;
    if (done) {
        QImageReader reader(&file, "bmp");
        done = reader.read(&picture) && picture.size() == QSize(kShadeSquareSize, kShadeSquareSize);
    }
    if (file.isOpen()) {
        file.close();
        done = file.remove() && done;
    }
    if (done)
        pcMain->setPicture(picture);
    Screen::setMousePointer(Screen::kNormalPointer);
    if (!done)
        showNotice(pcMain, texts::shadeSquareFailed());
    return done;
}

} // namespace tintwell
