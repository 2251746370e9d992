/*
 * Turns the program's arguments into a CommandLine with at most one of its three fields set. A
 * short-lived QCoreApplication supplies the argument list, and a QCommandLineParser that knows the
 * program's own options and Qt's splits it. A fixed chain of checks then decides: parse errors,
 * help, version, stray arguments, options that do not go together, and last the format's name. The
 * first check that applies returns, so the order settles which answer a mixed command line gets.
 */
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
// Names stand without dashes. An option missing here would make parse() fail as unknown, and the
// program would end with 2 before QApplication could read it.
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"display", true},         {"style", true},
    {"stylesheet", true},      {"geometry", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true},
    {"qwindowicon", true},     {"session", true},
    {"reverse", false},        {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},
};

} // namespace

CommandLine handleCommandLine(int argc, char* argv[])
{
    // Nothing to read: the window opens, without a QCoreApplication made and ended for it.
    if (argc <= 1)
        return {};
    // Qt allows one application object at a time; this one is local, so it is gone on return and
    // the caller can make its own. It keeps a reference to argc, here the parameter's copy, which
    // outlives it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tintwell"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TINTWELL_VERSION));
    // Comes before the parser is filled, because translate() looks a text up at the moment it is
    // called.
    installTranslation(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "Tintwell", "Tintwell - a colour picker for web and desktop developers.\n"
                    "Shows one colour as decimal, #RRGGBB and r,g,b; takes colours from the "
                    "screen, palettes, a shade square, a hue strip and eleven memory slots."));
    // By default Qt reads '-platform' as a run of one-letter options, -p -l -a and so on. This
    // mode takes it as the long option, and so '-pick' works like '--pick'.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption pick(
        QStringLiteral("pick"),
        QCoreApplication::translate("Tintwell",
                                    "Pick a colour from the screen at once, without the main window, and print it "
                                    "on standard output as one line. Move the pointer or the arrow keys (Shift: "
                                    "10 pixels) and click, or press Enter or Space, to take the colour; Escape "
                                    "takes none. The pixel is printed as the screen shows it: the depth options of "
                                    "the window do not apply. Exit status: 0 after a pick, 1 after Escape, 2 when "
                                    "the screen cannot be captured (the reason on standard error)."));
    parser.addOption(pick);
    const QCommandLineOption history(
        QStringLiteral("history"),
        QCoreApplication::translate("Tintwell",
                                    "Print the colours last picked from the screen (with the window's pick or "
                                    "--pick), at most 50, one a line, newest first, in the format --format names, "
                                    "and end; nothing when there are none. Exit status: 0, or 2 when the settings "
                                    "file cannot be read or the colours cannot be written."));
    parser.addOption(history);
    QStringList formatNames;
    for (const std::string_view name : kPickFormatNames)
        formatNames << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QCoreApplication::translate("Tintwell",
                                    "How --pick prints the colour: hex (#rrggbb), HEX (#RRGGBB, the default), rgb "
                                    "(rgb(r, g, b)), hsl (hsl(h, s%, l%)), decimal (red + 256 * green + 65536 * "
                                    "blue), channels (r,g,b), hwb, lab, lch, oklab, oklch (CSS Color 4's forms, with "
                                    "the digits that read back as the same colour) or name (the CSS name, or the "
                                    "nearest one led by ~)."),
        QCoreApplication::translate("Tintwell", "format"));
    parser.addOption(format);
    for (const QtOption& qtOption : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name));
        // A value name makes the parser take the next argument as the value. Without it, the xcb
        // in '-platform xcb' would count as a positional argument and be refused below.
        if (qtOption.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Buffered: the text goes out when err is destroyed as the function returns.
    QTextStream err(stderr);
    const auto refuse = [&err](const QString& problem) {
        err << "tintwell: " << problem << "\n"
            << QCoreApplication::translate("Tintwell", "Try 'tintwell --help'.") << "\n";
        return CommandLine{2, std::nullopt, std::nullopt};
    };
    // parse() only reports, where process() would print and exit by itself; errors, help and
    // version are therefore handled here.
    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(parser.errorText());
    // Tested ahead of the checks below, so '--help --pick --history' still prints the help.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return {0, std::nullopt, std::nullopt};
    }
    if (parser.isSet(version)) {
        std::printf("tintwell %s\n", TINTWELL_VERSION);
        return {0, std::nullopt, std::nullopt};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return refuse(QCoreApplication::translate("Tintwell", "unexpected argument '%1'; Tintwell takes no files or "
                                                              "colours on the command line.")
                          .arg(parser.positionalArguments().constFirst()));
    }
    if (parser.isSet(pick) && parser.isSet(history))
        return refuse(QCoreApplication::translate("Tintwell", "--pick and --history cannot be given together."));
    // Must precede the return below, or a lone --format would be ignored and the window would
    // open.
    if (parser.isSet(format) && !parser.isSet(pick) && !parser.isSet(history))
        return refuse(QCoreApplication::translate("Tintwell", "--format is for --pick and --history only."));
    // Reached with Qt's options alone, such as '-style fusion'.
    if (!parser.isSet(pick) && !parser.isSet(history))
        return {};
    // Both print colours in the one set of formats.
    const auto printedIn = [&parser, &pick](PickFormat chosen) {
        // Exactly one of the two is set by now, so testing pick is enough: '--history --format
        // rgb' fills only the history field.
        return parser.isSet(pick) ? CommandLine{std::nullopt, chosen, std::nullopt}
                                  : CommandLine{std::nullopt, std::nullopt, chosen};
    };
    if (!parser.isSet(format))
        return printedIn(kDefaultPickFormat);
    // Given twice, the last one counts, as with most programs' options.
    const QString name = parser.values(format).constLast();
    // Earlier values are not checked: '--format foo --format hex' passes as hex.
    const std::optional<PickFormat> named = pickFormatNamed(name.toStdString());
    // One arg() call fills both markers, so a '%2' typed within the name is left as it is.
    if (!named)
        return refuse(QCoreApplication::translate("Tintwell", "unknown format '%1' for --format; use one of: %2.")
                          .arg(name, formatNames.join(QStringLiteral(", "))));
    return printedIn(*named);
}

} // namespace tintwell
