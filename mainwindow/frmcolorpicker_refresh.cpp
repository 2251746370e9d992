// What the display refresh draws (the refresh itself is ColourState::ShowColors), the handlers of
// the bars and the hidden web list that hand a person's choice to it, and the depth options that
// choose the step it quantises to.

#include "mainwindow/frmcolorpicker.h"

#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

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

} // namespace

void frmColorPicker::ShowColors(ColorValue colour) { m_state.ShowColors(colour); }

void frmColorPicker::showShown(ColorValue shown)
{
    // Screen readers hear each colour shown; told only when it changes, as this runs on every
    // pointer move of a pick or a drag.
    if (lbColor->BackColor() != shown)
        describeShownColour(shown);
    lbColor->setBackColor(shown);
    setTextIfChanged(txCol[0], latin1(modColor::decimalText(shown)));
    lbRGB[0]->setBackColor(rgb(red(shown), 0, 0));
    lbRGB[1]->setBackColor(rgb(0, green(shown), 0));
    lbRGB[2]->setBackColor(rgb(0, 0, blue(shown)));
}

void frmColorPicker::moveBar(int index, int value)
{
    const QSignalBlocker silent(scColor[index]);
    scColor[index]->setValue(value);
}

void frmColorPicker::showForms(ColorValue shown)
{
    setTextIfChanged(txCol[1], latin1(modColor::hexText(shown)));
    setTextIfChanged(txCol[2], latin1(modColor::channelText(shown)));
}

void frmColorPicker::showSwatches(ColorValue current, std::optional<ColorValue> inverse)
{
    if (pcSmall[0]->BackColor() != current)
        describeColour(pcSmall[0], current);
    pcSmall[0]->setBackColor(current);
    if (!inverse)
        return;
    if (pcSmall[1]->BackColor() != *inverse)
        describeColour(pcSmall[1], *inverse);
    pcSmall[1]->setBackColor(*inverse);
}

void frmColorPicker::selectWebEntry(int index)
{
    const QSignalBlocker silent(cbWeb);
    cbWeb->setCurrentIndex(index);
}

void frmColorPicker::markWebColour(ColorValue committed)
{
    if (opPal[2]->isChecked())
        ShowWebPalette(committed);
}

void frmColorPicker::markStandardColour(ColorValue committed)
{
    if (opPal[1]->isChecked())
        ShowStandardPalette(committed);
}

void frmColorPicker::scColor_Change(int index)
{
    Q_UNUSED(index);
    m_state.barsMoved(scColor[0]->value(), scColor[1]->value(), scColor[2]->value());
}

void frmColorPicker::cbWeb_Click() { m_state.webEntryChosen(cbWeb->currentIndex()); }

void frmColorPicker::opModify_Click(int index) { m_state.setDepth(modColor::kDepthSteps[index]); }

} // namespace tintwell
