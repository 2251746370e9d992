// The drawings of the palette panel and of the large colour field: the two grids, the shade
// square with its bitmap file round trip and its pixel computation alone, and the blend bar.

#include "bench/benchsupport.h"

#include "colormodel/colortables.h"
#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "palette/blendbar.h"
#include "palette/shadesquare.h"
#include "surface/picturesurface.h"

#include <QImage>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <array>

namespace tintwell::bench {

namespace {

// Two colours without a web name, entries 16 and 17 of the standard palette.
std::array<ColorValue, 2> plainColours(const frmColorPicker& window)
{
    const std::array<ColorValue, 2> colours{kStandardColors[16 - 1], kStandardColors[17 - 1]};
    for (ColorValue colour : colours)
        require(!hasWebName(window, colour), "the colours have no web name");
    return colours;
}

// The window at depth step 1 with the standard grid chosen. With overShadeSquare the panel holds
// a shade square picture under its drawings, as it does once the shade square has been shown;
// otherwise no picture, as after start-up.
frmColorPicker& standardView(bool overShadeSquare)
{
    frmColorPicker& window = sharedWindow();
    WindowProbe::opModify(window)[0]->setChecked(true);
    WindowProbe::opPal(window)[1]->setChecked(true);
    if (overShadeSquare)
        require(WindowProbe::ShowGradientPalette(window, plainColours(window)[0]), "the shade square renders");
    else
        WindowProbe::pcMain(window)->setPicture(QImage());
    drainEvents();
    return window;
}

enum class Grid { Standard, Web };

void drawGrid(frmColorPicker& window, Grid grid, ColorValue mark)
{
    if (grid == Grid::Standard)
        WindowProbe::ShowStandardPalette(window, mark);
    else
        WindowProbe::ShowWebPalette(window, mark);
}

// A drawing of a grid on a panel that held something else (what a switch of view draws).
void Grid_FullDrawing(benchmark::State& state, Grid grid, bool overShadeSquare)
{
    frmColorPicker& window = standardView(overShadeSquare);
    for (auto _ : state) {
        state.PauseTiming();
        WindowProbe::pcMain(window)->Cls();
        state.ResumeTiming();
        drawGrid(window, grid, kNoColor);
    }
}

// A drawing of a grid already on the panel with the mark on another cell (what a refresh draws
// while the pointer moves over the grid).
void Grid_MarkMoved(benchmark::State& state, Grid grid)
{
    frmColorPicker& window = standardView(false);
    const std::array<ColorValue, 2> marks = grid == Grid::Standard
                                                ? plainColours(window)
                                                : std::array<ColorValue, 2>{kWebColors[10].value, kWebColors[11].value};
    drawGrid(window, grid, marks[0]);
    std::size_t next = 1;
    for (auto _ : state) {
        drawGrid(window, grid, marks[next]);
        next ^= 1;
    }
}

void ShowGradientPalette_FileRoundTrip(benchmark::State& state)
{
    frmColorPicker& window = standardView(false);
    const std::array<ColorValue, 2> colours = plainColours(window);
    std::size_t next = 0;
    for (auto _ : state) {
        if (!WindowProbe::ShowGradientPalette(window, colours[next]))
            state.SkipWithError("the shade square could not be rendered");
        next ^= 1;
    }
    WindowProbe::pcMain(window)->setPicture(QImage());
}

void ShadeSquareBuffer_Pixels(benchmark::State& state)
{
    frmColorPicker& window = standardView(false);
    const std::array<ColorValue, 2> colours = plainColours(window);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shadeSquareBuffer(colours[next], 1));
        next ^= 1;
    }
}

// A Shift-click on a swatch: the blend from the committed colour to the clicked one, whose
// refresh redraws the standard grid (neither colour has a web name).
void ShowGradient_BlendBar(benchmark::State& state)
{
    frmColorPicker& window = standardView(false);
    const std::array<ColorValue, 2> colours = plainColours(window);
    window.state().setCommitted(colours[0]);
    window.state().ShowColors(colours[0]);
    std::size_t next = 1;
    for (auto _ : state) {
        WindowProbe::ShowGradient(window, window.state().committed(), colours[next]);
        next ^= 1;
    }
    require(window.state().committed() == colours[next ^ 1], "the blend committed its far end");
}

// The drawing of the bar alone, into the large field.
void DrawBlendBar_Field(benchmark::State& state)
{
    frmColorPicker& window = standardView(false);
    const std::array<ColorValue, 2> colours = plainColours(window);
    std::size_t next = 0;
    for (auto _ : state) {
        drawBlendBar(*WindowProbe::lbColor(window), colours[next], colours[next ^ 1], 1);
        next ^= 1;
    }
}

BENCHMARK_CAPTURE(Grid_FullDrawing, Standard, Grid::Standard, false)->Name("ShowStandardPalette/FullDrawing");
BENCHMARK_CAPTURE(Grid_FullDrawing, StandardOverShade, Grid::Standard, true)
    ->Name("ShowStandardPalette/FullDrawing/OverShadeSquare");
BENCHMARK_CAPTURE(Grid_MarkMoved, Standard, Grid::Standard)->Name("ShowStandardPalette/MarkMoved");
BENCHMARK_CAPTURE(Grid_FullDrawing, Web, Grid::Web, false)->Name("ShowWebPalette/FullDrawing");
BENCHMARK_CAPTURE(Grid_FullDrawing, WebOverShade, Grid::Web, true)->Name("ShowWebPalette/FullDrawing/OverShadeSquare");
BENCHMARK_CAPTURE(Grid_MarkMoved, Web, Grid::Web)->Name("ShowWebPalette/MarkMoved");
BENCHMARK(ShowGradientPalette_FileRoundTrip)->Name("ShowGradientPalette/FileRoundTrip");
BENCHMARK(ShadeSquareBuffer_Pixels)->Name("ShadeSquareBuffer");
BENCHMARK(ShowGradient_BlendBar)->Name("ShowGradient");
BENCHMARK(DrawBlendBar_Field)->Name("DrawBlendBar");

} // namespace

} // namespace tintwell::bench

int main(int argc, char** argv)
{
    return tintwell::bench::runBenchmarks(argc, argv, tintwell::bench::Display::Offscreen);
}
