#include "state/colourstate.h"

#include "colormodel/colortables.h"

namespace tintwell {

ColourState::ColourState()
{
    m_webColours.reserve(kWebColorCount + 1);
    modColor::LoadColorTables([this](std::string_view, ColorValue value) { m_webColours.push_back(value); });
}

void ColourState::commitColour(ColorValue colour)
{
    m_committed = colour;
    m_lastCommits.push_back(colour);
}

void ColourState::setCommitted(ColorValue colour)
{
    const Entry entry(*this);
    commitColour(colour);
}

void ColourState::commit(ColorValue colour)
{
    const Entry entry(*this);
    commitColour(colour);
    ShowColors(colour);
}

void ColourState::ShowColors(ColorValue colour)
{
    const Entry entry(*this);
    if (colour < 0)
        return;
    const ColorValue shown = modColor::QuantizeColor(colour, m_depth);
    m_shown = shown;
    if (m_view)
        m_view->showShown(shown);

    // Each bar that moves commits the bars' colour and refreshes for it, a whole nested refresh,
    // before the next bar is looked at.
    const std::array<int, 3> channel{red(shown), green(shown), blue(shown)};
    for (int i = 0; i < 3; ++i) {
        if (m_bars[i] == channel[i])
            continue;
        m_bars[i] = channel[i];
        if (m_view)
            m_view->moveBar(i, channel[i]);
        barsMoved(m_bars[0], m_bars[1], m_bars[2]);
    }

    if (m_view)
        m_view->showForms(shown);

    // From here on the committed colour need not be the one this refresh began with: a bar that
    // moved above committed the colour the bars then showed. The rest follows the committed colour
    // as it is now. One above 16777215 shows as its low 24 bits on the current swatch and has no
    // inverse; a negative one (pasted text) is no colour, and both swatches keep what they show,
    // so a click on them never takes a colour nobody chose.
    if (m_committed >= 0 && m_view) {
        std::optional<ColorValue> inverse;
        if (m_committed <= kWhite)
            inverse = modColor::InvertColor(m_committed);
        m_view->showSwatches(m_committed & kWhite, inverse);
    }

    const int count = static_cast<int>(m_webColours.size());
    for (int i = 1; i < count; ++i) {
        if (m_webColours[i] != m_committed)
            continue;
        // Selecting the entry anew is a choice of it: it commits the entry's colour (the same) and
        // runs a nested refresh.
        if (m_webEntry != i) {
            if (m_view)
                m_view->selectWebEntry(i);
            webEntryChosen(i);
        }
        if (m_view)
            m_view->markWebColour(m_committed);
        return;
    }
    if (m_view)
        m_view->markStandardColour(m_committed);
    if (m_webEntry != 0) {
        if (m_view)
            m_view->selectWebEntry(0);
        webEntryChosen(0);
    }
}

void ColourState::barsMoved(int red, int green, int blue)
{
    const Entry entry(*this);
    m_bars = {red, green, blue};
    commitColour(rgb(red, green, blue));
    ShowColors(m_committed);
}

void ColourState::webEntryChosen(int index)
{
    const Entry entry(*this);
    m_webEntry = index;
    if (index <= 0 || index >= static_cast<int>(m_webColours.size()))
        return;
    commitColour(m_webColours[index]);
    ShowColors(m_committed);
}

void ColourState::bringBack(ColorValue shown, ColorValue committed)
{
    // The colour was shown as it stood, so it is shown again at full depth. The second refresh
    // finds the bars in place and only brings the swatches, the web list and the marks back to the
    // committed colour.
    const Entry entry(*this);
    const std::int16_t depth = m_depth;
    m_depth = 1;
    ShowColors(shown);
    commitColour(committed);
    ShowColors(shown);
    m_depth = depth;
}

} // namespace tintwell
