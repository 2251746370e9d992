// The display refresh as a pointer move over the palette panel runs it, and its cascade through
// the channel scroll bars. Each case has a twin ending in "Painted" that also lets the window
// repaint what the call changed, so the cost a person waits for per move is visible beside the
// cost of the handler alone.
//
// The colours: two vertically adjacent cells of the standard grid, entries 16 and 17 of the
// standard palette, neither with a web name, nor the colours the cascade passes through between
// them. A move from one to the other moves two bars (red and blue), so one call runs two nested
// refreshes and the outer one, each of which redraws the standard grid: the heaviest common move
// while dragging across the grid. A move within one cell shows the same colour again: no bar
// moves, and the grid is redrawn once.

#include "bench/benchsupport.h"

#include "colormodel/colortables.h"
#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "surface/picturesurface.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace tintwell::bench {

namespace {

constexpr int kCellEntryA = 16;
constexpr int kCellEntryB = 17;

bool barsStandAt(const frmColorPicker& window, ColorValue colour)
{
    const std::array<int, 3> channels{red(colour), green(colour), blue(colour)};
    for (int k = 0; k < 3; ++k) {
        if (WindowProbe::scColor(window)[k]->value() != channels[k])
            return false;
    }
    return true;
}

// The colours a refresh for to commits when from is shown, in order: the state's own cascade, run
// without a window.
std::vector<ColorValue> cascadeOf(ColorValue from, ColorValue to)
{
    ColourState state;
    state.commit(from);
    state.ShowColors(to);
    return state.lastCommits();
}

// The main window with depth step 1 and the standard grid chosen, showing and committing colour.
frmColorPicker& standardViewShowing(ColorValue colour)
{
    frmColorPicker& window = sharedWindow();
    WindowProbe::opModify(window)[0]->setChecked(true);
    WindowProbe::opPal(window)[1]->setChecked(true);
    window.state().setCommitted(colour);
    window.state().ShowColors(colour);
    drainEvents();
    require(WindowProbe::opPal(window)[1]->isChecked() && window.state().depth() == 1, "standard view at depth step 1");
    return window;
}

std::array<ColorValue, 2> gridCells(const frmColorPicker& window)
{
    const std::array<ColorValue, 2> cells{kStandardColors[kCellEntryA - 1], kStandardColors[kCellEntryB - 1]};
    for (const auto& [from, to] : {std::pair(cells[0], cells[1]), std::pair(cells[1], cells[0])}) {
        for (ColorValue step : cascadeOf(from, to))
            require(!hasWebName(window, step), "grid cells and the colours between them have no web name");
    }
    return cells;
}

template <bool Painted>
void ShowColors_GridRedraw_CellChange(benchmark::State& state)
{
    frmColorPicker& window = sharedWindow();
    const std::array<ColorValue, 2> cells = gridCells(window);
    standardViewShowing(cells[0]);
    std::size_t next = 1;
    for (auto _ : state) {
        window.state().ShowColors(cells[next]);
        if constexpr (Painted)
            drainEvents();
        next ^= 1;
    }
    require(barsStandAt(window, cells[next ^ 1]), "the bars followed the moves");
}

template <bool Painted>
void ShowColors_GridRedraw_SameCell(benchmark::State& state)
{
    frmColorPicker& window = sharedWindow();
    const ColorValue cell = gridCells(window)[0];
    standardViewShowing(cell);
    require(barsStandAt(window, cell), "the bars stand at the cell's colour");
    for (auto _ : state) {
        window.state().ShowColors(cell);
        if constexpr (Painted)
            drainEvents();
    }
}

// A colour with a web name while the standard grid is shown: the bars stand and the grid keeps
// its drawing, so nothing but the texts, the field and the swatches is written.
template <bool Painted>
void ShowColors_NoRedraw_BarsStand(benchmark::State& state)
{
    frmColorPicker& window = sharedWindow();
    const ColorValue named = kWebColors[100].value;
    require(hasWebName(window, named), "the colour has a web name");
    standardViewShowing(named);
    require(barsStandAt(window, named), "the bars stand at the colour");
    for (auto _ : state) {
        window.state().ShowColors(named);
        if constexpr (Painted)
            drainEvents();
    }
}

// A step of the green bar, as an arrow click makes it: the bar's change handling commits the
// colour of the three bars and runs the refresh, which finds the bars standing and redraws the
// standard grid (neither colour has a web name).
template <bool Painted>
void scColor_Change_BarStep(benchmark::State& state)
{
    frmColorPicker& window = sharedWindow();
    const ColorValue start = gridCells(window)[0];
    standardViewShowing(start);
    const int green = tintwell::green(start);
    const std::array<int, 2> values{green + 1, green};
    require(!hasWebName(window, start + 256), "the stepped colour has no web name");
    std::size_t next = 0;
    for (auto _ : state) {
        WindowProbe::scColor(window)[1]->setValue(values[next]);
        if constexpr (Painted)
            drainEvents();
        next ^= 1;
    }
    require(window.state().committed() == start || window.state().committed() == start + 256, "the bar step committed");
}

// The whole path of a dragged pointer: the panel's mouse event, the pixel read and the refresh,
// moving between the centres of the two grid cells.
template <bool Painted>
void pcMain_MouseMove_CellChange(benchmark::State& state)
{
    frmColorPicker& window = sharedWindow();
    const std::array<ColorValue, 2> cells = gridCells(window);
    standardViewShowing(cells[0]);
    const double w = WindowProbe::pcMain(window)->ScaleWidth() / 16;
    const double h = WindowProbe::pcMain(window)->ScaleHeight() / 14;
    const QPointF inner = WindowProbe::pcMain(window)->contentsRect().topLeft();
    std::array<QPointF, 2> centres{};
    for (int i = 0; i < 2; ++i) {
        const int k = (i == 0 ? kCellEntryA : kCellEntryB) - 1;
        const QPointF centre((k / 14 + 0.5) * w, (k % 14 + 0.5) * h);
        require(WindowProbe::pcMain(window)->Point(centre.x(), centre.y()) == cells[i],
                "the cell centre shows its colour");
        centres[i] = inner + centre;
    }
    WindowProbe::setPaletteDragging(window, true);
    std::size_t next = 1;
    for (auto _ : state) {
        QMouseEvent move(QEvent::MouseMove, centres[next], WindowProbe::pcMain(window)->mapToGlobal(centres[next]),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(WindowProbe::pcMain(window), &move);
        if constexpr (Painted)
            drainEvents();
        next ^= 1;
    }
    WindowProbe::setPaletteDragging(window, false);
    require(barsStandAt(window, cells[next ^ 1]), "the moves reached the refresh");
}

BENCHMARK(ShowColors_GridRedraw_CellChange<false>)->Name("ShowColors/GridRedraw/CellChange");
BENCHMARK(ShowColors_GridRedraw_CellChange<true>)->Name("ShowColors/GridRedraw/CellChange/Painted");
BENCHMARK(ShowColors_GridRedraw_SameCell<false>)->Name("ShowColors/GridRedraw/SameCell");
BENCHMARK(ShowColors_GridRedraw_SameCell<true>)->Name("ShowColors/GridRedraw/SameCell/Painted");
BENCHMARK(ShowColors_NoRedraw_BarsStand<false>)->Name("ShowColors/NoRedraw/BarsStand");
BENCHMARK(ShowColors_NoRedraw_BarsStand<true>)->Name("ShowColors/NoRedraw/BarsStand/Painted");
BENCHMARK(scColor_Change_BarStep<false>)->Name("scColor_Change/BarStep");
BENCHMARK(scColor_Change_BarStep<true>)->Name("scColor_Change/BarStep/Painted");
BENCHMARK(pcMain_MouseMove_CellChange<false>)->Name("pcMain_MouseMove/CellChange");
BENCHMARK(pcMain_MouseMove_CellChange<true>)->Name("pcMain_MouseMove/CellChange/Painted");

} // namespace

} // namespace tintwell::bench

int main(int argc, char** argv)
{
    return tintwell::bench::runBenchmarks(argc, argv, tintwell::bench::Display::Offscreen);
}
