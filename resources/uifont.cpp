#include "resources/uifont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QResource>
#include <QStringList>

namespace tintwell {

namespace {

QString registerHanSubset()
{
#ifdef TINTWELL_HAVE_HAN_SUBSET
    // The resource is stored uncompressed: the font is read in place, from the program's own
    // file, without a copy.
    const QResource resource(QStringLiteral(":/fonts/tintwell-ui-han.ttf"));
    if (!resource.isValid())
        return {};
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression ? QByteArray::fromRawData(
                                reinterpret_cast<const char*>(resource.data()), static_cast<qsizetype>(resource.size()))
                                                                                        : resource.uncompressedData();
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return {};
    return families.first();
#else
    return {};
#endif
}

} // namespace

QString uiHanFamily()
{
    static const QString family = registerHanSubset();
    return family;
}

QFont withUiHanFallback(QFont font)
{
    const QString han = uiHanFamily();
    QStringList families = font.families();
    if (han.isEmpty() || families.contains(han))
        return font;
    // The family the font resolves to comes before the subset: a name the font database does not
    // hold itself, such as an alias the font configuration maps ("Arial"), would otherwise be
    // passed over for the subset, and the Latin text drawn from the default font.
    const QString resolved = QFontInfo(font).family();
    if (families.isEmpty())
        families.append(font.family());
    if (!families.contains(resolved))
        families.append(resolved);
    families.append(han);
    font.setFamilies(families);
    return font;
}

QFont uiFont(const QString& family, qreal pointSize, QFont::Weight weight)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    if (weight != QFont::Normal)
        font.setWeight(weight);
    return withUiHanFallback(font);
}

void useUiHanFallbackForApplication()
{
    const QFont font = QGuiApplication::font();
    const QFont withHan = withUiHanFallback(font);
    if (withHan.families() != font.families())
        QGuiApplication::setFont(withHan);
}

} // namespace tintwell
