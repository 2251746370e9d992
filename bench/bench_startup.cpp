// Start-up: the colour tables, and the main window's whole start-up sequence (controls, slots,
// tables, the standard grid, the first refresh and its cascade) with its destruction.

#include "bench/benchsupport.h"

#include "colormodel/colortables.h"
#include "mainwindow/frmcolorpicker.h"

#include <QComboBox>

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

namespace tintwell::bench {

namespace {

// The tables into plain vectors: the table code alone.
void LoadColorTables_Vectors(benchmark::State& state)
{
    std::vector<std::string_view> names;
    std::vector<ColorValue> data;
    names.reserve(kWebColorCount + 1);
    data.reserve(kWebColorCount + 1);
    for (auto _ : state) {
        names.clear();
        data.clear();
        modColor::LoadColorTables([&](std::string_view text, ColorValue value) {
            names.push_back(text);
            data.push_back(value);
        });
        benchmark::DoNotOptimize(data.data());
    }
    require(names.size() == kWebColorCount + 1, "the web list has its 141 items");
}

// The tables into a list box as the window fills its hidden web list.
void LoadColorTables_ListBox(benchmark::State& state)
{
    for (auto _ : state) {
        QComboBox list;
        modColor::LoadColorTables([&](std::string_view text, ColorValue value) {
            list.addItem(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
            list.setItemData(list.count() - 1, value, Qt::UserRole);
        });
        benchmark::DoNotOptimize(list.count());
    }
}

// Construction runs the start-up sequence and shows the window; destruction takes it down.
void frmColorPicker_StartupAndDestroy(benchmark::State& state)
{
    drainEvents();
    for (auto _ : state) {
        auto window = std::make_unique<frmColorPicker>();
        benchmark::DoNotOptimize(window.get());
        window.reset();
    }
    drainEvents();
}

// The same with the window's first painting done before it goes.
void frmColorPicker_StartupPaintedAndDestroy(benchmark::State& state)
{
    drainEvents();
    for (auto _ : state) {
        auto window = std::make_unique<frmColorPicker>();
        drainEvents();
        window.reset();
    }
    drainEvents();
}

BENCHMARK(LoadColorTables_Vectors)->Name("LoadColorTables");
BENCHMARK(LoadColorTables_ListBox)->Name("LoadColorTables/ListBox");
BENCHMARK(frmColorPicker_StartupAndDestroy)->Name("frmColorPicker/StartupAndDestroy")->Unit(benchmark::kMillisecond);
BENCHMARK(frmColorPicker_StartupPaintedAndDestroy)
    ->Name("frmColorPicker/StartupPaintedAndDestroy")
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tintwell::bench

int main(int argc, char** argv)
{
    return tintwell::bench::runBenchmarks(argc, argv, tintwell::bench::Display::Offscreen);
}
