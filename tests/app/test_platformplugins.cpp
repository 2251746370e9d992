// The plugins loaded ahead of QApplication: named only where Qt will open the window on X11 with
// its own plugins, and then the very files Qt loads, so that it finds them loaded.

#include "app/displaycheck.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSet>
#include <QTest>

#include <link.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Environment = std::vector<std::pair<const char*, std::optional<QByteArray>>>;

// The variables a case sets (a value) or unsets (none), put back as they were when it goes.
class EnvironmentCase
{
public:
    // Changes are applied in list order, so when a name appears twice the later entry decides what
    // the process sees.
    explicit EnvironmentCase(const Environment& changes)
    {
        for (const auto& [name, value] : changes) {
            // The optional keeps an unset variable apart from one set to an empty value; qgetenv
            // alone returns an empty array for both.
            m_kept.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ~EnvironmentCase()
    {
        for (const auto& [name, value] : m_kept) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    // A copy would write the kept values back a second time, whenever it happened to be destroyed.
    EnvironmentCase(const EnvironmentCase&) = delete;
    EnvironmentCase& operator=(const EnvironmentCase&) = delete;

private:
    Environment m_kept;
};

// Every shared object loaded in this process, by its real path.
QSet<QString> loadedObjects()
{
    QSet<QString> loaded;
    // The callback is a plain C function pointer, so the lambda can capture nothing and reaches
    // the set through the void pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<QSet<QString>*>(found)->insert(
                    QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).canonicalFilePath());
            // Zero carries the walk on to the next object; any other value would end it early.
            return 0;
        },
        &loaded);
    return loaded;
}

// Named before QApplication exists, as the program names them, with Qt left to its own choice.
QStringList g_namedBeforeStart;

} // namespace

// Lets the test table hold an Environment as a column and QFETCH read it back.
Q_DECLARE_METATYPE(Environment)

class PlatformPluginsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Depends on main() having filled g_namedBeforeStart before the application was built, and on
    // the run having an X server. Both sides are compared by canonical path, so a symlinked plugin
    // directory still matches.
    void namedPlugins_areTheOnesQtLoadedForTheWindow()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // With an empty list the loop below would pass without checking anything.
        QVERIFY(!g_namedBeforeStart.isEmpty());
        const QSet<QString> loaded = loadedObjects();
        for (const QString& plugin : std::as_const(g_namedBeforeStart)) {
            // Checked first because canonicalFilePath() gives an empty string for a missing file,
            // and loadedObjects() can hold an empty string too.
            QVERIFY2(QFileInfo::exists(plugin), qPrintable(plugin));
            QVERIFY2(loaded.contains(QFileInfo(plugin).canonicalFilePath()), qPrintable(plugin));
        }
    }

    void pluginsAreNamedOnlyForQtsOwnX11Choice_data()
    {
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath);
        const QString x11 = platforms + QStringLiteral("/platforms/libqxcb.so");
        const QString compose =
            platforms + QStringLiteral("/platforminputcontexts/libcomposeplatforminputcontextplugin.so");
        // Gives a definite state to each variable the rows alter, so the session running the test
        // can't sway a row.
        const Environment bareX11{{"DISPLAY", ":1"},
                                  {"WAYLAND_DISPLAY", std::nullopt},
                                  {"WAYLAND_SOCKET", std::nullopt},
                                  {"QT_QPA_PLATFORM", std::nullopt},
                                  {"QT_QPA_PLATFORM_PLUGIN_PATH", std::nullopt},
                                  {"QT_PLUGIN_PATH", std::nullopt},
                                  {"QT_IM_MODULE", std::nullopt}};
        // Appends the row's changes after the base ones instead of replacing them. For "no
        // display", DISPLAY is first set to ":1" and then unset, so the row runs without it.
        const auto with = [&bareX11](Environment changes) {
            Environment all = bareX11;
            all.insert(all.end(), changes.begin(), changes.end());
            return all;
        };
        QTest::newRow("X display alone") << bareX11 << QStringList{} << QStringList{x11, compose};
        QTest::newRow("compose asked for")
            << with({{"QT_IM_MODULE", "compose"}}) << QStringList{} << QStringList{x11, compose};
        QTest::newRow("another input method") << with({{"QT_IM_MODULE", "ibus"}}) << QStringList{} << QStringList{x11};
        QTest::newRow("-display, no DISPLAY")
            << with({{"DISPLAY", std::nullopt}}) << QStringList{QStringLiteral("-display"), QStringLiteral(":2")}
            << QStringList{x11, compose};
        QTest::newRow("no display") << with({{"DISPLAY", std::nullopt}}) << QStringList{} << QStringList{};
        // DISPLAY is still ":1" here and in the next row: a Wayland setting alone is enough to
        // empty the list.
        QTest::newRow("Wayland display") << with({{"WAYLAND_DISPLAY", "wayland-0"}}) << QStringList{} << QStringList{};
        QTest::newRow("Wayland socket") << with({{"WAYLAND_SOCKET", "3"}}) << QStringList{} << QStringList{};
        QTest::newRow("QT_QPA_PLATFORM xcb")
            << with({{"QT_QPA_PLATFORM", "xcb"}}) << QStringList{} << QStringList{x11, compose};
        // A list yields nothing even though it contains xcb; only the plain value in the row above
        // keeps both plugins.
        QTest::newRow("QT_QPA_PLATFORM a list")
            << with({{"QT_QPA_PLATFORM", "wayland;xcb"}}) << QStringList{} << QStringList{};
        QTest::newRow("QT_QPA_PLATFORM offscreen")
            << with({{"QT_QPA_PLATFORM", "offscreen"}}) << QStringList{} << QStringList{};
        // Unlike the variable QT_QPA_PLATFORM, the -platform option empties the list even when it
        // names xcb.
        QTest::newRow("-platform") << bareX11 << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")}
                                   << QStringList{};
        QTest::newRow("QT_PLUGIN_PATH") << with({{"QT_PLUGIN_PATH", "/tmp"}}) << QStringList{} << QStringList{};
        QTest::newRow("QT_QPA_PLATFORM_PLUGIN_PATH")
            << with({{"QT_QPA_PLATFORM_PLUGIN_PATH", "/tmp"}}) << QStringList{} << QStringList{};
        QTest::newRow("-platformpluginpath")
            << bareX11 << QStringList{QStringLiteral("-platformpluginpath"), QStringLiteral("/tmp")} << QStringList{};
    }

    void pluginsAreNamedOnlyForQtsOwnX11Choice()
    {
        QFETCH(Environment, environment);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        // Needs a name: an unnamed temporary would be destroyed at the end of this statement,
        // before the call under test.
        const EnvironmentCase set(environment);
        // Owns the bytes that argv points into, so it has to outlive the call. The first entry
        // stands in for the program name.
        std::vector<QByteArray> kept{QByteArray("tintwell")};
        for (const QString& argument : std::as_const(arguments))
            kept.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        // Runs once kept is complete, and by non-const reference, so that data() gives writable
        // pointers into these very arrays.
        for (QByteArray& argument : kept)
            argv.push_back(argument.data());
        // The closing null is not counted in argc: "-display :2" gives an argc of 3 and four
        // entries in argv.
        argv.push_back(nullptr);
        QCOMPARE(tintwell::pluginsQtLoadsForX11(static_cast<int>(kept.size()), argv.data()), expected);
    }
};

// Written out instead of using QTEST_MAIN, because the plugins must be named before QApplication
// exists.
int main(int argc, char* argv[])
{
    // The window's own start, on the X server the test runs on.
    g_namedBeforeStart = tintwell::pluginsQtLoadsForX11(argc, argv);
    // QApplication takes argc by reference and removes the options it recognises, so qExec below
    // gets what remains.
    QApplication app(argc, argv);
    PlatformPluginsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_platformplugins.moc"
