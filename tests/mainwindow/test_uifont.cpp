// The fonts of the window's texts: its Chinese drawn from the compiled-in Han subset, its Latin
// from the font it names, and what the subset lacks from the installed fonts.

#include "windowprobe.h"

#include "resources/uifont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

struct Glyph
{
    QString family;
    quint32 index = 0;
};

// The font and glyph that draw the character at position in text, laid out in font.
Glyph glyphAt(const QString& text, int position, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(position, 1);
    if (runs.isEmpty() || runs.first().glyphIndexes().isEmpty())
        return {};
    return {runs.first().rawFont().familyName(), runs.first().glyphIndexes().first()};
}

bool isHan(QChar c) { return c.script() == QChar::Script_Han; }

} // namespace

class UiFontTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowTexts_drawHanFromSubsetAndLatinAsNamed();
    void charactersOutsideSubset_drawFromInstalledFonts_data();
    void charactersOutsideSubset_drawFromInstalledFonts();
    void subsetGlyphs_lookAsTheInstalledFontDrawsThem_data();
    void subsetGlyphs_lookAsTheInstalledFontDrawsThem();
};

void UiFontTest::windowTexts_drawHanFromSubsetAndLatinAsNamed()
{
    tintwell::frmColorPicker window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString han = tintwell::uiHanFamily();
    QVERIFY(!han.isEmpty());

    int hanSeen = 0;
    int latinSeen = 0;
    const auto check = [&](const QWidget* widget, const QString& text) {
        QFont alone = widget->font();
        alone.setFamilies({widget->font().families().first()});
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isSpace() || c.isSurrogate())
                continue;
            const Glyph glyph = glyphAt(text, i, widget->font());
            QVERIFY2(glyph.index != 0, qPrintable(u"'%1' in \"%2\" has no glyph"_s.arg(c, text)));
            if (isHan(c)) {
                QCOMPARE(glyph.family, han);
                ++hanSeen;
            } else if (c.unicode() < 0x80) {
                // Latin text looks as the font named alone draws it.
                QCOMPARE(glyph.family, glyphAt(text, i, alone).family);
                ++latinSeen;
            }
        }
    };
    for (const QLabel* label : window.findChildren<QLabel*>())
        check(label, label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        check(button, button->text());
    for (const tintwell::ColorLabel* label : window.findChildren<tintwell::ColorLabel*>())
        check(label, label->Caption());
    QVERIFY(hanSeen > 10);
    QVERIFY(latinSeen > 10);
}

void UiFontTest::charactersOutsideSubset_drawFromInstalledFonts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    // Han characters none of the window's texts holds, as a person might type them into a box.
    QTest::newRow("typed Han, window font") << u"Arial"_s << u"龍"_s;
    QTest::newRow("typed Han, button font") << u"宋体"_s << u"鑫"_s;
    QTest::newRow("kana") << u"Arial"_s << u"か"_s;
    QTest::newRow("Latin with accent") << u"Arial"_s << u"é"_s;
    QTest::newRow("Latin, window font") << u"Arial"_s << u"R"_s;
    QTest::newRow("Latin, button font") << u"宋体"_s << u"g"_s;
    QTest::newRow("digit, application font") << QFont().family() << u"7"_s;
}

void UiFontTest::charactersOutsideSubset_drawFromInstalledFonts()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    const QString han = tintwell::uiHanFamily();
    QVERIFY(!han.isEmpty());
    // Drawn with the subset behind the font exactly as by the font alone, and not by the subset.
    const Glyph glyph = glyphAt(text, 0, tintwell::uiFont(family, 9));
    const Glyph alone = glyphAt(text, 0, QFont(family, 9));
    QVERIFY(glyph.index != 0);
    QVERIFY2(glyph.family != han, qPrintable(glyph.family));
    QCOMPARE(glyph.family, alone.family);
    QCOMPARE(glyph.index, alone.index);
}

void UiFontTest::subsetGlyphs_lookAsTheInstalledFontDrawsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::newRow("caption, window size") << u"颜色原色"_s << 11 << false;
    QTest::newRow("button, button size") << u"抓色浏览取消"_s << 12 << false;
    QTest::newRow("bold") << u"进制颜色"_s << 11 << true;
    QTest::newRow("large") << u"无法截取屏幕：桌面门户不可用"_s << 24 << false;
}

void UiFontTest::subsetGlyphs_lookAsTheInstalledFontDrawsThem()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    const QString han = tintwell::uiHanFamily();
    QVERIFY(!han.isEmpty());
    const auto draw = [&](const QString& family) {
        QFont font(family);
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        QImage image(pixelSize * (text.size() + 2), pixelSize * 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
        return image;
    };
    const QImage fromSubset = draw(han);
    QImage blank = fromSubset;
    blank.fill(Qt::white);
    QVERIFY(fromSubset != blank);
    // The same pixels: the glyphs, and their hinting, which measures the font as a whole.
    QCOMPARE(fromSubset, draw(u"WenQuanYi Micro Hei"_s));
}

QTEST_MAIN(UiFontTest)
#include "test_uifont.moc"
