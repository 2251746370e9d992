/*
 * Keeps the magnifier's zoom as one Zoom line under [Magnifier] in a small text file; reading
 * skips lines it does not know, while writing replaces the whole file and so drops them.
 */
#include "state/picksettings.h"

#include "state/slotstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tintwell {

namespace {

const QByteArray kSection = QByteArrayLiteral("[Magnifier]");
const QByteArray kZoomKey = QByteArrayLiteral("Zoom");
constexpr qint64 kMostBytes = 4096; // a file larger than this is not one the program wrote

} // namespace

QString pickSettingsPath(const QString& name)
{
    return SlotStore::configHome() + QLatin1Char('/') + name + QStringLiteral("/Pick.ini");
}

std::optional<int> readMagnifierZoom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostBytes)
        return std::nullopt;
    bool inSection = false;
    std::optional<int> zoom;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // The match is exact, so a header differing even in case closes the section.
            inSection = line == kSection;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals < 0 || line.left(equals).trimmed() != kZoomKey)
            continue;
        bool ok = false;
        const int value = line.mid(equals + 1).trimmed().toInt(&ok);
        // The last Zoom line wins, even a damaged one: Zoom=3 followed by Zoom=x gives none.
        zoom = ok ? std::optional<int>(value) : std::nullopt;
    }
    return zoom;
}

bool writeMagnifierZoom(int zoom, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write needs no check here: QSaveFile remembers it, and commit then returns false
    // and leaves the old file in place.
    file.write(kSection + '\n' + kZoomKey + '=' + QByteArray::number(zoom) + '\n');
    return file.commit();
}

} // namespace tintwell
