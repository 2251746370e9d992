// The refresh cascade without a window: which colours it commits, in which order, and what it
// tells the view to draw.

#include "colormodel/colortables.h"
#include "state/colourstate.h"

#include <QStringList>
#include <QTest>

#include <algorithm>

using namespace tintwell;
using namespace Qt::StringLiterals;

namespace {

// Pads to six digits, so 255 becomes 0000ff and the strings the tests expect line up with those
// RecordingView writes. Nothing is cut off: a colour above the range shows as seven digits, which
// a test would notice.
QString hex(ColorValue colour) { return QString::number(colour, 16).rightJustified(6, QLatin1Char('0')); }

/// Writes down each thing the refresh draws, in order.
class RecordingView : public ColourView
{
public:
    // One entry per call, with nested refreshes mixed in where they happen, so the order can be
    // compared as well as the content. A test clears it between steps.
    QStringList calls;

    void showShown(ColorValue shown) override { calls << u"shown "_s + hex(shown); }
    void moveBar(int index, int value) override { calls << u"bar %1 %2"_s.arg(index).arg(value); }
    void showForms(ColorValue shown) override { calls << u"forms "_s + hex(shown); }
    void showSwatches(ColorValue current, std::optional<ColorValue> inverse) override
    {
        // An empty inverse means the view is to leave the inverse swatch as it is; it is written
        // as "kept" so that a test can tell it from a colour.
        calls << u"swatches "_s + hex(current) + u" "_s + (inverse ? hex(*inverse) : u"kept"_s);
    }
    void selectWebEntry(int index) override { calls << u"web entry %1"_s.arg(index); }
    void markWebColour(ColorValue committed) override { calls << u"web mark "_s + hex(committed); }
    void markStandardColour(ColorValue committed) override { calls << u"standard mark "_s + hex(committed); }
};

// Looks a colour up in the state's own list, so the tests need not know the order of the names.
// The answer is 0 when the colour has no name, the same number the state uses for "not in the
// list"; if two names share a colour, the first one counts.
int webEntryOf(const ColourState& state, ColorValue colour)
{
    const auto& colours = state.webColours();
    // Entry 0 holds kNoColor and is no name, so the search starts behind it.
    const auto found = std::find(colours.begin() + 1, colours.end(), colour);
    return found == colours.end() ? 0 : static_cast<int>(found - colours.begin());
}

} // namespace

class TestColourState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Committed and shown colour differ at the start: white is committed while the view would show
    // black.
    void start_isWhiteCommittedBlackShownAtDepthOne()
    {
        const ColourState state;
        QCOMPARE(state.committed(), kWhite);
        QCOMPARE(state.shown(), kBlack);
        QCOMPARE(state.depth(), std::int16_t{1});
        QCOMPARE(state.webEntry(), 0);
        QCOMPARE(state.webColours().size(), std::size_t(kWebColorCount + 1));
        QCOMPARE(state.webColours().front(), kNoColor);
    }

    // "before" places the bars, "committed" is then set on its own, and "refreshed" is what gets
    // shown. "commits" lists what that one refresh commits, and "after" is the colour left
    // committed.
    void cascade_commitsInOrder_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<ColorValue>("before");
        QTest::addColumn<ColorValue>("committed");
        QTest::addColumn<ColorValue>("refreshed");
        QTest::addColumn<QList<ColorValue>>("commits");
        QTest::addColumn<ColorValue>("after");

        // Red entered over dark green: the red bar moves first and commits 255,51,0, which has no
        // web name; the green bar then commits red, whose web entry is chosen anew and commits it
        // once more.
        QTest::newRow("red over dark green")
            << 1 << rgb(0, 51, 0) << rgb(255, 0, 0) << rgb(255, 0, 0)
            << QList<ColorValue>{rgb(255, 51, 0), rgb(255, 0, 0), rgb(255, 0, 0)} << rgb(255, 0, 0);
        // The bars already stand at 10,20,30, so the refresh commits nothing and 99,99,99 stays,
        // though it is not what the bars show.
        QTest::newRow("no bar moves") << 1 << rgb(10, 20, 30) << rgb(99, 99, 99) << rgb(10, 20, 30)
                                      << QList<ColorValue>{} << rgb(99, 99, 99);
        QTest::newRow("one bar, no web name") << 1 << rgb(10, 20, 30) << rgb(10, 20, 30) << rgb(10, 20, 31)
                                              << QList<ColorValue>{rgb(10, 20, 31)} << rgb(10, 20, 31);
        // The bars start at 0,0,0 and move in turn. Each commits the colour of the three bars at
        // that moment, so 16777216 is gone from the first commit on.
        QTest::newRow("above the range: each bar in turn")
            << 1 << kBlack << 16777216 + rgb(1, 2, 3) << 16777216 + rgb(1, 2, 3)
            << QList<ColorValue>{rgb(1, 0, 0), rgb(1, 2, 0), rgb(1, 2, 3)} << rgb(1, 2, 3);
        // At depth 51 both 204 and 210 belong to the level 4 * 51 = 204. The red bar stays where
        // it is, and 210,0,0 stays committed.
        QTest::newRow("depth 51, same level")
            << 51 << rgb(204, 0, 0) << rgb(210, 0, 0) << rgb(210, 0, 0) << QList<ColorValue>{} << rgb(210, 0, 0);
        // Red goes from 204 to 255 and the bar commits 255,0,0. That colour has a web name, so
        // choosing its entry commits it a second time.
        QTest::newRow("depth 51, another level") << 51 << rgb(204, 0, 0) << rgb(204, 0, 0) << rgb(255, 0, 0)
                                                 << QList<ColorValue>{rgb(255, 0, 0), rgb(255, 0, 0)} << rgb(255, 0, 0);
        QTest::newRow("no colour") << 1 << rgb(1, 2, 3) << rgb(1, 2, 3) << -1 << QList<ColorValue>{} << rgb(1, 2, 3);
    }
    // The order of the calls matters. The depth comes first so that commit() places the bars at
    // that depth; setCommitted() then changes the committed colour and leaves the bars alone,
    // which lets a row start with the two apart.
    void cascade_commitsInOrder()
    {
        QFETCH(int, depth);
        QFETCH(ColorValue, before);
        QFETCH(ColorValue, committed);
        QFETCH(ColorValue, refreshed);
        QFETCH(QList<ColorValue>, commits);
        QFETCH(ColorValue, after);
        ColourState state;
        state.setDepth(static_cast<std::int16_t>(depth));
        state.commit(before);
        state.setCommitted(committed);
        state.ShowColors(refreshed);
        const std::vector<ColorValue>& made = state.lastCommits();
        QCOMPARE(QList<ColorValue>(made.begin(), made.end()), commits);
        QCOMPARE(state.committed(), after);
    }

    // A bar that moves commits from inside the refresh, and that commit runs a refresh of its own.
    // Hence one changed bar draws the forms, swatches and mark twice, the inner set complete
    // before the outer one goes on.
    void oneBarMoving_drawsTheNestedRefreshBeforeTheRestOfTheOuterOne()
    {
        ColourState state;
        state.commit(rgb(10, 20, 30));
        RecordingView view;
        // The view is attached after the first commit, so only the refresh under test is written
        // down.
        state.setView(&view);
        state.ShowColors(rgb(10, 20, 31));
        const QString shown = hex(rgb(10, 20, 31));
        // The inverse is white minus the colour, here 245,235,224 for 10,20,31.
        const QString swatches = u"swatches "_s + shown + u" "_s + hex(kWhite - rgb(10, 20, 31));
        QCOMPARE(view.calls,
                 (QStringList{u"shown "_s + shown, u"bar 2 31"_s,
                              // the nested refresh for the bars' colour
                              u"shown "_s + shown, u"forms "_s + shown, swatches, u"standard mark "_s + shown,
                              // the outer one goes on
                              u"forms "_s + shown, swatches, u"standard mark "_s + shown}));
    }

    void webColour_selectsItsEntryOnceAndMarksTheWebGrid()
    {
        ColourState state;
        state.commit(rgb(1, 2, 3));
        RecordingView view;
        state.setView(&view);
        const ColorValue navy = rgb(0, 0, 128);
        const int entry = webEntryOf(state, navy);
        // webEntryOf() answers 0 for a colour it does not find, and 0 would make the checks below
        // meaningless.
        QVERIFY(entry > 0);
        state.commit(navy);
        QCOMPARE(state.webEntry(), entry);
        // All three bars move on the way from 1,2,3 to navy, each with a nested refresh, yet the
        // entry is selected a single time.
        QCOMPARE(view.calls.count(u"web entry %1"_s.arg(entry)), 1);
        QCOMPARE(view.calls.last(), u"web mark "_s + hex(navy));
        QVERIFY(!view.calls.join(u'|').contains(u"standard mark "_s + hex(navy)));

        // A colour without a web name goes back to entry 0, once, right after the first nested
        // refresh's standard mark (the red bar's colour, 1,0,128); the outer refresh ends with the
        // mark of the colour committed last.
        view.calls.clear();
        state.commit(rgb(1, 2, 3));
        QCOMPARE(state.webEntry(), 0);
        QCOMPARE(view.calls.count(u"web entry 0"_s), 1);
        // The count just checked makes sure the entry is found, so back is not -1.
        const qsizetype back = view.calls.indexOf(u"web entry 0"_s);
        QCOMPARE(view.calls.at(back - 1), u"standard mark "_s + hex(rgb(1, 0, 128)));
        QCOMPARE(view.calls.last(), u"standard mark "_s + hex(rgb(1, 2, 3)));
    }

    void aboveTheRange_keepsTheInverseSwatchAndNegativeDrawsNothing()
    {
        ColourState state;
        state.commit(rgb(1, 2, 3));
        RecordingView view;
        state.setView(&view);
        state.commit(16777216 + rgb(1, 2, 3)); // no bar moves: stays above the range
        QCOMPARE(state.committed(), 16777216 + rgb(1, 2, 3));
        // Taking a colour above the range from white would give a number below zero, so there is
        // no inverse to show. The current swatch still gets the colour within the range, 1,2,3.
        QVERIFY(view.calls.contains(u"swatches "_s + hex(rgb(1, 2, 3)) + u" kept"_s));

        view.calls.clear();
        // A negative value is committed as it stands, but the shown colour and the view stay
        // untouched.
        state.commit(-5);
        QCOMPARE(state.committed(), -5);
        QCOMPARE(state.shown(), rgb(1, 2, 3));
        QVERIFY(view.calls.isEmpty());
        state.ShowColors(rgb(1, 2, 3)); // no bar moves, so nothing is committed
        QCOMPARE(state.committed(), -5);
        // The entries are joined because contains() on the list would match whole entries only,
        // and "swatches" is just the start of one.
        QVERIFY(!view.calls.join(u'|').contains(u"swatches"_s)); // no colour: both swatches kept
    }

    void barsMoved_commitsTheBarsColour()
    {
        ColourState state;
        state.commit(rgb(100, 100, 100));
        state.barsMoved(100, 116, 100);
        QCOMPARE(state.committed(), rgb(100, 116, 100));
        QCOMPARE(state.shown(), rgb(100, 116, 100));
        QCOMPARE(state.bars(), (std::array<int, 3>{100, 116, 100}));
        // The first commit is the one checked: it must be the bars' own colour, whatever commits
        // follow from it.
        QCOMPARE(state.lastCommits().front(), rgb(100, 116, 100));
    }

    // Entries count from 1, so entry n stands for kWebColors[n - 1] and kWebColorCount is the last
    // valid one. 0, -1 and one past the end must leave the committed colour alone.
    void webEntryChosen_commitsANamedColourOnly_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("commits");
        QTest::newRow("not in the list") << 0 << false;
        QTest::newRow("first name") << 1 << true;
        QTest::newRow("last name") << kWebColorCount << true;
        QTest::newRow("past the list") << kWebColorCount + 1 << false;
        QTest::newRow("none") << -1 << false;
    }
    void webEntryChosen_commitsANamedColourOnly()
    {
        QFETCH(int, entry);
        QFETCH(bool, commits);
        ColourState state;
        state.commit(rgb(1, 2, 3));
        state.webEntryChosen(entry);
        // The table is read only in rows that commit, so the entries outside the list are not used
        // as an index.
        QCOMPARE(state.committed(), commits ? kWebColors[entry - 1].value : rgb(1, 2, 3));
        // A refused entry must leave the list empty, whatever the commit of 1,2,3 had put there.
        QCOMPARE(state.lastCommits().empty(), !commits);
    }

    // 210,100,30 has no channel that is a multiple of 51, so it can come back unchanged only if
    // the chosen depth is set aside while it is shown. The depth must still be 51 afterwards.
    void bringBack_showsAtFullDepthAndKeepsTheDepthChosen()
    {
        ColourState state;
        state.commit(rgb(210, 100, 30));
        state.setDepth(51);
        state.ShowColors(rgb(0, 0, 0));
        state.bringBack(rgb(210, 100, 30), 16777216 + rgb(210, 100, 30));
        QCOMPARE(state.shown(), rgb(210, 100, 30));
        // The second argument ends up committed even though it lies above the range and differs
        // from the colour shown.
        QCOMPARE(state.committed(), 16777216 + rgb(210, 100, 30));
        QCOMPARE(state.depth(), std::int16_t{51});
    }
};

QTEST_GUILESS_MAIN(TestColourState)
#include "test_colourstate.moc"
