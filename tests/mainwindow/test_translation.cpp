// The window in English and as written: which translation the person's languages choose, that
// the English window shows no untranslated text, names every control for a screen reader, and
// that every text fits its control. Run at scale 1 and at scale 2.

#include "windowprobe.h"

#include "mainwindow/copyconfirmation.h"
#include "mainwindow/texts.h"
#include "mainwindow/translation.h"
#include "skin/orvikform.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTranslator>

using namespace tintwell;
using namespace tintwell::probe;

namespace {

// The English translation installed for the life of the scope.
class English
{
public:
    // Must be constructed before the window, which then takes up its texts in English and is
    // destroyed first. If loading fails, && skips the installation and loaded() stays false, so a
    // test can stop there instead of checking the untranslated window.
    English()
    {
        m_loaded = m_translator.load(translationFor({u"en"_s})) && QCoreApplication::installTranslator(&m_translator);
    }
    // Runs before m_translator is destroyed, so the application does not keep a translator that is
    // gone. It also keeps English out of the tests that follow in the same process.
    ~English() { QCoreApplication::removeTranslator(&m_translator); }
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

bool hasHanCharacters(const QString& text)
{
    // The first range takes in CJK punctuation and kana besides the ideographs, and the second the
    // full-width forms, so a stray full-width comma (U+FF0C) counts as untranslated too. The ≈
    // sign (U+2248) lies outside both and passes.
    for (const QChar ch : text)
        if ((ch.unicode() >= 0x3000 && ch.unicode() <= 0x9FFF) || (ch.unicode() >= 0xFF00 && ch.unicode() <= 0xFFEF))
            return true;
    return false;
}

QString nameOf(QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

// Every text the window shows or gives a screen reader, with where it comes from.
QList<QPair<QString, QString>> everyText(frmColorPicker& window)
{
    QList<QPair<QString, QString>> found;
    // findChildren searches all levels but leaves out the window itself, so that is put in front.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        // isVisibleTo asks whether the widget would show if the window did, so the window need not
        // be on screen. Children hidden on purpose are passed over.
        if (widget != &window && !widget->isVisibleTo(&window))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        const QString where = nameOf(widget);
        found << qMakePair(where, widget->toolTip());
        if (accessible) {
            found << qMakePair(where + u" name"_s, accessible->text(QAccessible::Name));
            found << qMakePair(where + u" description"_s, accessible->text(QAccessible::Description));
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            found << qMakePair(where, button->text());
        if (auto* label = qobject_cast<QLabel*>(widget))
            found << qMakePair(where, label->text());
        if (auto* label = qobject_cast<ColorLabel*>(widget))
            found << qMakePair(where, label->Caption());
    }
    // The title is held by the form skin, whose Caption() none of the casts above reads.
    found << qMakePair(u"caption"_s, WindowProbe::OrvikForm1(window)->Caption());
    return found;
}

} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The list is in order of preference and the first language that can be served ends the
    // search. Chinese is served by the source texts, so it gives an empty path even with English
    // after it. German has neither and is passed over; alone, it falls back to the source texts. A
    // match needs no bare "en": "en-GB" is enough.
    void languages_chooseTheFirstWithItsOwnTextsOrATranslation_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("chosen");
        const QString english = u":/i18n/tintwell_en.qm"_s;
        QTest::newRow("C") << QStringList{u"C"_s} << QString();
        QTest::newRow("POSIX") << QStringList{u"POSIX"_s} << QString();
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("en_US") << QStringList{u"en-US"_s, u"en-Latn-US"_s, u"en"_s} << english;
        QTest::newRow("en_GB by LC_ALL") << QStringList{u"en-GB"_s, u"en-Latn-GB"_s} << english;
        QTest::newRow("zh_CN") << QStringList{u"zh-CN"_s, u"zh-Hans-CN"_s, u"zh"_s} << QString();
        QTest::newRow("zh_TW") << QStringList{u"zh-TW"_s, u"zh-Hant-TW"_s} << QString();
        QTest::newRow("Chinese before English") << QStringList{u"zh-CN"_s, u"zh"_s, u"en"_s} << QString();
        QTest::newRow("German, then English") << QStringList{u"de"_s, u"de-DE"_s, u"en"_s, u"en-US"_s} << english;
        QTest::newRow("German alone") << QStringList{u"de-DE"_s} << QString();
        QTest::newRow("English before Chinese") << QStringList{u"en"_s, u"zh-CN"_s} << english;
    }
    void languages_chooseTheFirstWithItsOwnTextsOrATranslation()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, chosen);
        QCOMPARE(translationFor(languages), chosen);
    }

    void withoutATranslation_theWindowShowsItsOwnTexts()
    {
        // False means that nothing was installed, because Chinese comes first. The texts below are
        // therefore the source's own, which are partly English already, such as the swatch's
        // tooltip.
        QVERIFY(!installTranslation(*QCoreApplication::instance(), {u"zh-CN"_s, u"en"_s}));
        frmColorPicker window;
        QCOMPARE(WindowProbe::btPick(window)->text(), u"抓色  "_s);
        QCOMPARE(WindowProbe::opModify(window)[2]->text(), u"网页颜色"_s);
        QCOMPARE(WindowProbe::opPal(window)[2]->text(), u"网页颜色"_s);
        QCOMPARE(WindowProbe::pcSmall(window)[0]->toolTip(), u"Current color"_s);
        QCOMPARE(WindowProbe::lbSlot(window)[0]->toolTip(), u"Right-click to remember, left-click to retrieve"_s);
        QCOMPARE(WindowProbe::btCopy(window)[0]->toolTip(), u"复制十进制值"_s);
    }

    void english_showsNoUntranslatedText()
    {
        English english;
        QVERIFY(english.loaded());
        frmColorPicker window;
        WindowProbe::btCopy(window)[1]->click(); // the confirmation shows too
        QVERIFY(WindowProbe::copyConfirmation(window)->isVisible());
        const auto found = everyText(window);
        // Empty texts count here as well. The check guards against a walk that finds hardly any
        // widgets and so passes without testing anything.
        QVERIFY(found.size() > 100);
        for (const auto& [where, text] : found)
            QVERIFY2(!hasHanCharacters(text), qPrintable(where + u": "_s + text));
        QCOMPARE(WindowProbe::btPick(window)->text(), u"Pick"_s);
        QCOMPARE(WindowProbe::btExit(window)->text(), u"Quit"_s);
        // The two captions that read alike in the source say different things.
        QVERIFY(WindowProbe::opModify(window)[2]->text() != WindowProbe::opPal(window)[2]->text());
        // The walk reads only what widgets hold at this moment, so messages that belong to
        // particular events are fetched directly.
        for (const QString& text : {texts::informationText(), texts::clipboardFailed(), texts::slotsNotSaved(),
                                    texts::shadeSquareFailed(), WindowProbe::contrastTip(window), texts::copyAs(),
                                    texts::pastedColourChanged(true, true), texts::pasteNoColour()})
            QVERIFY2(!hasHanCharacters(text), qPrintable(text));
    }

    void english_namesEveryControlForAScreenReader()
    {
        English english;
        frmColorPicker window;
        QList<QWidget*> widgets = window.findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            // The confirmation is exempt, being a passing message. The trim below makes a name of
            // nothing but spaces count as missing.
            if (!widget->isVisibleTo(&window) || widget == WindowProbe::copyConfirmation(window))
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(nameOf(widget)));
        }
        QCOMPARE(WindowProbe::pcSmall(window)[0]->accessibleName(), u"Current colour"_s);
        // Slots are numbered from 1 for the user, so index 10 is slot 11.
        QCOMPARE(WindowProbe::lbSlot(window)[10]->accessibleName(), u"Memory slot 11"_s);
    }

    void shownColours_areToldWithTheDisplay()
    {
        frmColorPicker window;
        commit(window, rgb(0xFF, 0x80, 0x00));
        // The large field also gives the CSS name, or the nearest one.
        QCOMPARE(WindowProbe::lbColor(window)->accessibleDescription(), u"#FF8000 ≈ darkorange"_s);
        QCOMPARE(WindowProbe::pcSmall(window)[0]->accessibleDescription(), u"#FF8000"_s);
        QCOMPARE(WindowProbe::pcSmall(window)[1]->accessibleDescription(), u"#007FFF"_s);
        QCOMPARE(WindowProbe::pcSmall(window)[3]->accessibleDescription(), u"#000000"_s);
        {
            // At depth 51 channels fall on multiples of 51, so 210 is shown as 204, which is CC.
            // The nearest name is not found by plain RGB distance: by squared differences red
            // (2601) would beat firebrick (2988), so a change of measure can break this
            // expectation.
            window.state().setDepth(51);
            commit(window, rgb(210, 0, 0));
            // the colour shown
            QCOMPARE(WindowProbe::lbColor(window)->accessibleDescription(), u"#CC0000 ≈ firebrick"_s);
            // Going back to depth 1 leaves the shown colour at #CC0000, which the slot then
            // remembers.
            window.state().setDepth(1);
        }
        QTest::mouseClick(WindowProbe::lbSlot(window)[4], Qt::RightButton); // remembers the shown colour
        QCOMPARE(WindowProbe::lbSlot(window)[4]->accessibleDescription(), u"#CC0000"_s);
        QCOMPARE(WindowProbe::lbSlot(window)[5]->accessibleDescription(), u"#FFFFFF"_s);
        QTest::mouseClick(WindowProbe::pcSmall(window)[2], Qt::LeftButton);
        QCOMPARE(WindowProbe::lbColor(window)->accessibleDescription(), u"#FFFFFF white"_s);
        QCOMPARE(WindowProbe::pcSmall(window)[1]->accessibleDescription(), u"#000000"_s);
    }

    void english_everyTextFitsItsControl()
    {
        English english;
        frmColorPicker window;
        QStringList clipped;
        // Misfits are collected rather than failing at the first, so one run lists all the texts
        // to shorten. The width is measured in the control's own font.
        const auto check = [&](QWidget* control, const QString& text, int room) {
            const int needed = control->fontMetrics().horizontalAdvance(text);
            if (needed > room)
                clipped << u"%1 '%2' needs %3 of %4"_s.arg(nameOf(control), text).arg(needed).arg(room);
        };
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            // The style says how much of the button is left for text inside its frame, so the
            // result depends on the style in use. Padding spaces around the caption are not
            // counted.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            check(button, button->text().trimmed(), room.width());
        }
        // A radio button also needs room for its indicator and the gap beside it. sizeHint
        // includes both, so it is compared with the full width.
        for (QRadioButton* option : window.findChildren<QRadioButton*>()) {
            if (option->sizeHint().width() > option->width())
                clipped << u"%1 '%2' needs %3 of %4"_s.arg(nameOf(option), option->text())
                               .arg(option->sizeHint().width())
                               .arg(option->width());
        }
        check(WindowProbe::lbGetColor(window), WindowProbe::lbGetColor(window)->text(),
              WindowProbe::lbGetColor(window)->contentsRect().width());
        for (ColorLabel* label : WindowProbe::lbCol(window))
            check(label, label->Caption(), label->contentsRect().width());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u"\n"_s)));
    }
};

// One application object serves all the tests above, so a translator left installed would reach
// the later ones.
QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
