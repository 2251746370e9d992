/*
 * Picks the first usable entry of an ordered language list, turns it into a resource path and
 * installs that file as a translator, with an empty path meaning that nothing is installed.
 */
#include "mainwindow/translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

namespace tintwell {

namespace {

QString compiledTranslation(const QString& language) { return QStringLiteral(":/i18n/tintwell_%1.qm").arg(language); }

} // namespace

QString translationFor(const QStringList& uiLanguages)
{
    for (QString language : uiLanguages) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (language.isEmpty())
            continue;
        const QString base = language.section(QLatin1Char('_'), 0, 0).toLower();
        // These end the search even when a later language has a file: for "zh-Hans-CN", "de" the
        // base is "zh", so German is not tried.
        if (base == u"c" || base == u"posix" || base == u"zh")
            return {};
        // The whole name first (a "pt_BR" file), then the language alone.
        for (const QString& candidate : {language, base}) {
            const QString path = compiledTranslation(candidate);
            if (QFile::exists(path))
                return path;
        }
    }
    return {};
}

bool installTranslation(QCoreApplication& app) { return installTranslation(app, QLocale().uiLanguages()); }

bool installTranslation(QCoreApplication& app, const QStringList& uiLanguages)
{
    const QString path = translationFor(uiLanguages);
    if (path.isEmpty())
        return false;
    auto* translator = new QTranslator(&app);
    if (!translator->load(path) || !QCoreApplication::installTranslator(translator)) {
        // Without this the failed translator would live on as a child of app.
        delete translator;
        return false;
    }
    return true;
}

} // namespace tintwell
