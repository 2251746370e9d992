#pragma once

// The colour the window has committed and the colour it shows, the depth it quantises to, and
// the display refresh (`ShowColors`) that keeps them together. No widgets: a ColourView draws
// what the refresh decides, in the order it decides it, and the state never hears back from it.
//
// The refresh is a cascade. It quantises the colour, shows it and moves the three bars to its
// channels; every bar that moves commits the colour the bars then show and runs a whole nested
// refresh before the outer one goes on. Once the bars stand, the swatches, the web list and the
// grid marks follow the committed colour as it is by then, and a web entry selected anew commits
// that entry's colour and refreshes once more. So one refresh can commit several colours in turn;
// each of them passes through commitColour, in order.

#include "colormodel/modcolor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tintwell {

/// What the refresh draws. Each call tells the view what one group of its elements now shows;
/// none of them may call back into the state.
class ColourView
{
public:
    virtual ~ColourView() = default;
    /// The large field, the decimal text and the three channel labels show shown (0..16777215).
    virtual void showShown(ColorValue shown) = 0;
    /// Bar index (0 red, 1 green, 2 blue) stands at value (0..255); the view moves it without
    /// reporting a move.
    virtual void moveBar(int index, int value) = 0;
    /// The hex and channel texts show shown (0..16777215).
    virtual void showForms(ColorValue shown) = 0;
    /// The current swatch shows current (0..16777215); the inverse swatch shows inverse, or keeps
    /// what it shows when there is none (a committed colour above 16777215).
    virtual void showSwatches(ColorValue current, std::optional<ColorValue> inverse) = 0;
    /// The hidden web list selects entry index (0: not in the list); the view moves it without
    /// reporting a choice.
    virtual void selectWebEntry(int index) = 0;
    /// The committed colour has a web name: the web grid marks it where it is on view.
    virtual void markWebColour(ColorValue committed) = 0;
    /// The committed colour has none: the standard grid marks it where it is on view.
    virtual void markStandardColour(ColorValue committed) = 0;
};

class ColourState
{
public:
    /// White committed, black shown, the bars at 0, the web list at entry 0, depth step 1.
    ColourState();

    /// The view the refresh draws on; null draws nothing. Not owned.
    void setView(ColourView* view) { m_view = view; }

    /// The committed colour: what the swatches, the web list and the grid marks follow, and what a
    /// blend and the shade square start from. Any 32-bit value a reader produced: above 16777215
    /// (a typed fourth part) or negative (no colour).
    ColorValue committed() const { return m_committed; }
    /// The colour the large field shows: the last one a refresh quantised, 0..16777215.
    ColorValue shown() const { return m_shown; }
    /// The quantisation step of the depth options: 1, 8 or 51.
    std::int16_t depth() const { return m_depth; }
    /// The three bars, 0..255 each.
    const std::array<int, 3>& bars() const { return m_bars; }
    /// The web list's selected entry: 0 (not in the list) or 1..140.
    int webEntry() const { return m_webEntry; }
    /// The web list's colours, entry for entry: entry 0 is no colour, 1..140 the named colours.
    const std::vector<ColorValue>& webColours() const { return m_webColours; }
    /// Every colour committed by the last call from outside (a commit, a refresh, a bar moved, a
    /// web entry chosen, a pick undone), in the order the cascade committed them; repeats kept.
    const std::vector<ColorValue>& lastCommits() const { return m_lastCommits; }

    /// Sets the step (1, 8 or 51) that later refreshes quantise to; what is shown stays.
    void setDepth(std::int16_t step) { m_depth = step; }
    /// Commits colour without a refresh, as a caller does before it refreshes for another colour.
    void setCommitted(ColorValue colour);
    /// Commits colour and refreshes for it: what a click on a swatch, a slot or a typed text does.
    void commit(ColorValue colour);

    /// The display refresh for colour: nothing for a negative one (no colour); else its low 24
    /// bits, quantised, are shown, and the cascade above runs.
    void ShowColors(ColorValue colour);
    /// The bars were moved to red, green, blue (0..255 each) by a person: their colour is
    /// committed and refreshed.
    void barsMoved(int red, int green, int blue);
    /// The web list's entry index was chosen: a named colour (1..140) is committed and refreshed;
    /// entry 0 or an index outside the list commits nothing.
    void webEntryChosen(int index);
    /// Brings back what a pick changed: shown as it stood (at full depth, whatever depth is chosen
    /// now), then committed with the swatches, web list and marks following it.
    void bringBack(ColorValue shown, ColorValue committed);

private:
    /// Marks the calls from outside, so that lastCommits starts afresh with each of them and not
    /// with the refreshes nested inside one.
    class Entry
    {
    public:
        explicit Entry(ColourState& state) : m_state(state)
        {
            if (m_state.m_entries++ == 0)
                m_state.m_lastCommits.clear();
        }
        ~Entry() { --m_state.m_entries; }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        ColourState& m_state;
    };

    /// Every commit passes here, in the order the cascade makes them.
    void commitColour(ColorValue colour);

    ColourView* m_view = nullptr;
    ColorValue m_committed = kWhite;
    ColorValue m_shown = kBlack;
    std::int16_t m_depth = 1;
    std::array<int, 3> m_bars{};
    int m_webEntry = 0;
    std::vector<ColorValue> m_webColours;
    std::vector<ColorValue> m_lastCommits;
    int m_entries = 0;
};

} // namespace tintwell
