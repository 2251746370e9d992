// The display refresh, the handlers that re-enter it (the bars and the hidden web list), and the
// depth options that choose the step it quantises to.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/refreshstep.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <array>
#include <cstdint>
#include <string_view>

namespace tintwell {

namespace {

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void setTextIfChanged(QLineEdit* box, const QString& text)
{
    // Rewriting the same text would only throw away the cursor; a changed text always lands.
    if (box->text() != text)
        box->setText(text);
    else
        box->deselect();
}

constexpr std::int16_t kDepthSteps[3] = {1, 8, 51};

} // namespace

void frmColorPicker::ShowColors(ColorValue colour)
{
    if (colour < 0)
        return;
    const ColorValue shown = modColor::QuantizeColor(colour);
    // Screen readers hear each colour shown; told only when it changes, as this runs on every
    // pointer move of a pick or a drag.
    if (lbColor->BackColor() != shown)
        describeColour(lbColor, shown);
    lbColor->setBackColor(shown);
    setTextIfChanged(txCol[0], latin1(modColor::decimalText(shown)));

    std::array<std::uint8_t, 3> channel{};
    runStep([&] { modColor::SplitBytes(shown, channel); });
    lbRGB[0]->setBackColor(rgb(channel[0], 0, 0));
    lbRGB[1]->setBackColor(rgb(0, channel[1], 0));
    lbRGB[2]->setBackColor(rgb(0, 0, channel[2]));

    // Each move of a bar runs its change handler now, a complete nested refresh.
    for (int i = 0; i < 3; ++i)
        scColor[i]->setValue(channel[i]);

    setTextIfChanged(txCol[1], latin1(modColor::hexText(shown)));
    setTextIfChanged(txCol[2], latin1(modColor::channelText(shown)));

    // From here on CurrentColor need not be what it was when this refresh began: a bar that moved
    // above ran scColor_Change, which committed the colour the bars then showed and refreshed for
    // it before returning here. So the swatches, the web list and the grid mark below follow
    // CurrentColor as it is now: the shown colour when a bar moved, the caller's commitment
    // (perhaps unquantised, or no colour at all) when none did.
    // A committed colour above 16777215 shows as its low 24 bits on the current swatch. A negative
    // one (pasted text) is no colour: both swatches keep what they show, so a click on them never
    // takes a colour nobody chose.
    if (CurrentColor >= 0) {
        if (pcSmall[0]->BackColor() != (CurrentColor & kWhite))
            describeColour(pcSmall[0], CurrentColor);
        pcSmall[0]->setBackColor(CurrentColor & kWhite);
        runStep([&] {
            const ColorValue inverse = modColor::InvertColor(CurrentColor);
            if (pcSmall[1]->BackColor() != inverse)
                describeColour(pcSmall[1], inverse);
            pcSmall[1]->setBackColor(inverse);
        });
    }

    const int count = static_cast<int>(m_webData.size());
    for (int i = 1; i < count; ++i) {
        if (m_webData[i] != CurrentColor)
            continue;
        cbWeb->setCurrentIndex(i);
        if (opPal[2]->isChecked())
            ShowWebPalette(CurrentColor);
        return;
    }
    if (opPal[1]->isChecked())
        ShowStandardPalette(CurrentColor);
    cbWeb->setCurrentIndex(0);
}

void frmColorPicker::scColor_Change(int index)
{
    Q_UNUSED(index);
    CurrentColor = rgb(scColor[0]->value(), scColor[1]->value(), scColor[2]->value());
    ShowColors(CurrentColor);
}

void frmColorPicker::cbWeb_Click()
{
    const int selected = cbWeb->currentIndex();
    if (selected <= 0 || selected >= static_cast<int>(m_webData.size()))
        return;
    CurrentColor = m_webData[selected];
    ShowColors(CurrentColor);
}

void frmColorPicker::opModify_Click(int index) { modColor::DepthStep = kDepthSteps[index]; }

} // namespace tintwell
