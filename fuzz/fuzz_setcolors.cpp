// Arbitrary bytes as the text of one colour box, applied as Enter applies it (SetColors), through
// the real main window on the offscreen platform.
//
// The first byte chooses the box (0..2), whether the rest is read as UTF-8 or as Latin-1, and the
// depth step; the rest is the text. After the box is applied:
// - the large field shows a colour in 0..16777215, quantised at the current step;
// - that colour is the box reader's value for the text without its blanks (its low 24 bits,
//   quantised), or, for a negative value, the display is as it was with the pasted text kept;
// - otherwise the three boxes hold exactly the written forms of the colour shown;
// - the written form applied again in the same box changes nothing.

#include "colormodel/modcolor.h"
#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "surface/picturesurface.h"

#include <QApplication>
#include <QByteArray>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

using namespace tintwell;

namespace {

frmColorPicker* g_window = nullptr;

constexpr std::int16_t kSteps[4] = {1, 8, 51, 1};

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// What the box's reader makes of a text; empty for an overflow.
std::optional<ColorValue> readBox(int box, const QString& text)
{
    QString condensed = text;
    condensed.remove(QLatin1Char(' '));
    const QByteArray bytes = condensed.toLatin1();
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    try {
        switch (box) {
        case 0: return modColor::decimalTextToColor(view);
        case 1: return modColor::HexTextToColor(view);
        default: return modColor::RgbTextToColor(view);
        }
    } catch (const OverflowError&) {
        return std::nullopt;
    }
}

bool showsWrittenForms(const frmColorPicker& window, ColorValue colour)
{
    return WindowProbe::txCol(window)[0]->text() == latin1(modColor::decimalText(colour))
           && WindowProbe::txCol(window)[1]->text() == latin1(modColor::hexText(colour))
           && WindowProbe::txCol(window)[2]->text() == latin1(modColor::channelText(colour));
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_setcolors";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    Q_UNUSED(app);
    // A settings folder of its own, so that the start-up never reads a person's slots; removed as
    // the fuzzer exits.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    g_window = new frmColorPicker();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    frmColorPicker& window = *g_window;
    const int box = (data[0] & 3) % 3;
    const bool utf8 = (data[0] & 4) != 0;
    window.state().setDepth(kSteps[(data[0] >> 3) & 3]);
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    const QString text = utf8 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);

    // Every input starts from white, shown and committed.
    window.state().setCommitted(kWhite);
    window.state().ShowColors(kWhite);
    check(WindowProbe::lbColor(window)->BackColor() == kWhite && showsWrittenForms(window, kWhite));

    WindowProbe::txCol(window)[box]->setText(text);
    const QString entered = WindowProbe::txCol(window)[box]->text();
    WindowProbe::SetColors(window, box);
    const ColorValue shown = WindowProbe::lbColor(window)->BackColor();
    check(shown >= 0 && shown <= kWhite);
    check(modColor::QuantizeColor(shown, window.state().depth()) == shown);

    const ColorValue read = readBox(box, entered).value_or(0);
    if (read < 0) {
        check(window.state().committed() == read);
        check(shown == kWhite);
        check(WindowProbe::txCol(window)[box]->text() == entered);
        for (int other = 0; other < kTextBoxCount; ++other) {
            if (other != box)
                check(WindowProbe::txCol(window)[other]->text()
                      == latin1(other == 0   ? modColor::decimalText(kWhite)
                                : other == 1 ? modColor::hexText(kWhite)
                                             : modColor::channelText(kWhite)));
        }
        return 0;
    }
    check(shown == modColor::QuantizeColor(read, window.state().depth()));
    check(showsWrittenForms(window, shown));

    WindowProbe::txCol(window)[box]->setText(WindowProbe::txCol(window)[box]->text());
    WindowProbe::SetColors(window, box);
    check(WindowProbe::lbColor(window)->BackColor() == shown);
    check(showsWrittenForms(window, shown));
    return 0;
}
