#include "mainwindow/colourtext.h"

#include "colormodel/csscolour.h"

#include <QRegularExpression>

namespace tintwell {

std::optional<ColorValue> colourFromText(const QString& text)
{
    // The readers take any text and make a colour of it; only a text that is one of the forms
    // whole goes to them, so that a dropped word or sentence is not taken for black.
    static const QRegularExpression hex(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    static const QRegularExpression channels(QStringLiteral("^\\d{1,3} *, *\\d{1,3} *, *\\d{1,3}$"));
    static const QRegularExpression decimal(QStringLiteral("^\\d{1,8}$"));
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 64)
        return std::nullopt;
    const std::string latin1 = trimmed.toStdString();
    try {
        if (hex.match(trimmed).hasMatch()
            && (trimmed.startsWith(QLatin1Char('#')) || !decimal.match(trimmed).hasMatch()))
            return modColor::HexTextToColor(latin1);
        if (channels.match(trimmed).hasMatch()) {
            for (const QString& part : trimmed.split(QLatin1Char(',')))
                if (part.trimmed().toInt() > 255)
                    return std::nullopt;
            // The channel box reads its text without the blanks, as here.
            return modColor::RgbTextToColor(QString(trimmed).remove(QLatin1Char(' ')).toStdString());
        }
        if (decimal.match(trimmed).hasMatch()) {
            const ColorValue colour = modColor::decimalTextToColor(latin1);
            return colour <= kWhite ? std::optional(colour) : std::nullopt;
        }
    } catch (const OverflowError&) {
        return std::nullopt;
    }
    // Any other whole colour text a person may drop: the CSS forms and names, alpha left out.
    if (const std::optional<CssColourReading> reading = readCssColour(latin1))
        return reading->colour;
    return std::nullopt;
}

} // namespace tintwell
