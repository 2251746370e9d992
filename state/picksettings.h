#pragma once

// The screen pick's own settings, in a small file of their own beside the slots' store
// ($XDG_CONFIG_HOME/Tintwell/Pick.ini, the same folder rule): the magnifier's zoom. The slots'
// store replaces its file as a whole, so nothing else is kept there.

#include <QString>

#include <optional>

namespace tintwell {

/// The settings file of the store named name, beside its file.
QString pickSettingsPath(const QString& name = QStringLiteral("Tintwell"));

/// The zoom kept in the file at path; none where the file, the line or its number is missing or
/// damaged (the caller then uses its default).
std::optional<int> readMagnifierZoom(const QString& path = pickSettingsPath());

/// Keeps zoom in the file at path, making its folder where needed. The file is written whole
/// beside the old one and then put in its place, so that a crash leaves the old file or the new
/// one, never a part. False where it could not be written.
bool writeMagnifierZoom(int zoom, const QString& path = pickSettingsPath());

} // namespace tintwell
