#pragma once

// Choosing and loading the translation of the program's texts for the person's languages.

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace tintwell {

/// The compiled translation (a Qt resource path, ":/i18n/tintwell_en.qm") for a list of UI
/// languages in the order of preference, as QLocale::uiLanguages() gives them ("en-GB", "de",
/// "zh-Hans-CN", "C"). The first language that is either the texts' own (Chinese, or the C and
/// POSIX locales, which show the texts as written) or has a translation decides; an empty
/// string means the texts as written.
QString translationFor(const QStringList& uiLanguages);

/// Loads translationFor(QLocale().uiLanguages()) into the application, which owns it; the
/// languages follow LANGUAGE, LC_ALL, LC_MESSAGES and LANG. Returns false when the texts stay
/// as written.
bool installTranslation(QCoreApplication& app);

/// The same for an explicit list of languages (tests, benchmarks).
bool installTranslation(QCoreApplication& app, const QStringList& uiLanguages);

} // namespace tintwell
