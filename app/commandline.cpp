#include "app/commandline.h"

#include "mainwindow/translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace tintwell {

namespace {

// Options that QApplication reads itself; the parser knows them only to let them pass.
struct QtOption
{
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},  {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"display", true},   {"style", true},              {"stylesheet", true},    {"geometry", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true}, {"qwindowicon", true},   {"session", true},
    {"reverse", false},  {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},
};

} // namespace

std::optional<int> HandleCommandLine(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tintwell"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TINTWELL_VERSION));
    InstallTranslation(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "Tintwell", "Tintwell - a colour picker for web and desktop developers.\n"
                    "Shows one colour as decimal, #RRGGBB and r,g,b; takes colours from the "
                    "screen, palettes, a shade square, a hue strip and eleven memory slots."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const QtOption& qtOption : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name));
        if (qtOption.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    QTextStream err(stderr);
    if (!parser.parse(QCoreApplication::arguments())) {
        err << "tintwell: " << parser.errorText() << "\n"
            << QCoreApplication::translate("Tintwell", "Try 'tintwell --help'.") << "\n";
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("tintwell %s\n", TINTWELL_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "tintwell: "
            << QCoreApplication::translate("Tintwell", "unexpected argument '%1'; Tintwell takes no files or "
                                                       "colours on the command line.")
                   .arg(parser.positionalArguments().constFirst())
            << "\n" << QCoreApplication::translate("Tintwell", "Try 'tintwell --help'.") << "\n";
        return 2;
    }
    return std::nullopt;
}

} // namespace tintwell
