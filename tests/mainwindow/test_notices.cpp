// The notice bar through real input on an X server with a window manager: a failure caused by a
// press or a click shows the bar, visible on the screen, and it stays after that press's release
// and while the pointer moves; a click on it or the person's next press or key closes it, and a
// click on it goes no further than the bar.

#include "windowprobe.h"

#include "mainwindow/noticebar.h"
#include "mainwindow/texts.h"
#include "support/realinput.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>

#include <memory>

using namespace tintwell;
using namespace tintwell::testing;

namespace {

const QRgb kBarColour = qRgb(255, 241, 184);

QString storeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tintwell");
}

// Places are given to the X server relative to the window itself, so that they hold wherever the
// window manager put the window.
QPoint inWindow(const QWidget* widget) { return widget->mapTo(widget->window(), widget->rect().center()); }

bool realMoveTo(const QWidget* widget)
{
    const QPoint at = inWindow(widget);
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(widget->window()->winId()),
                    QString::number(at.x()), QString::number(at.y())});
}

bool realClickOn(const QWidget* widget, int button = 1) { return realMoveTo(widget) && realClick(button); }

// A click at a place in the window's own pixels.
bool realClickInWindow(const QWidget* window, QPoint at)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window->winId()),
                    QString::number(at.x()), QString::number(at.y())})
           && realClick();
}

// The share of the bar's pixels on the screen that have its colour (the rest is text and frame).
double barColourOnScreen(const NoticeBar* bar)
{
    const QPoint origin = bar->mapTo(bar->window(), QPoint(0, 0));
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(bar->window()->winId(), origin.x(), origin.y(), bar->width(), bar->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.isNull())
        return 0;
    qsizetype matching = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            matching += (shown.pixel(x, y) & 0xffffff) == (kBarColour & 0xffffff);
    return double(matching) / (qsizetype(shown.width()) * shown.height());
}

} // namespace

class NoticeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void failure_showsTheBarAndItStaysAfterTheRelease_data();
    void failure_showsTheBarAndItStaysAfterTheRelease();
    void nextPress_closesTheBarAndStillActs();
    void nextKey_closesTheBar();
    void clickOnTheBar_closesItAndReachesNothingBeneath();

private:
    // Shows the slot notice by a real right click on a slot whose store cannot be written.
    void causeSlotNotice();

    std::unique_ptr<frmColorPicker> m_window;
    QByteArray m_tmpdir;
};

void NoticeTest::init()
{
    m_tmpdir = qgetenv("TMPDIR");
    QDir(storeFolder()).removeRecursively();
    m_window = std::make_unique<frmColorPicker>();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(!WindowProbe::noticeBar(*m_window)->isVisible());
}

void NoticeTest::cleanup()
{
    m_window.reset();
    qputenv("TMPDIR", m_tmpdir);
    QFile::remove(storeFolder());
    QDir(storeFolder()).removeRecursively();
}

void NoticeTest::causeSlotNotice()
{
    // A regular file where the settings folder should be.
    QDir(storeFolder()).removeRecursively();
    QFile blocker(storeFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    probe::commit(*m_window, rgb(12, 34, 56));
    QVERIFY(realClickOn(WindowProbe::lbSlot(*m_window)[4], 3));
    QVERIFY(WindowProbe::noticeBar(*m_window)->isVisible());
}

void NoticeTest::failure_showsTheBarAndItStaysAfterTheRelease_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("slot not stored") << QStringLiteral("slot") << texts::slotsNotSaved();
    QTest::newRow("shade square not drawn") << QStringLiteral("shade") << texts::shadeSquareFailed();
    QTest::newRow("clipboard not written") << QStringLiteral("clipboard") << texts::clipboardFailed();
}

void NoticeTest::failure_showsTheBarAndItStaysAfterTheRelease()
{
    QFETCH(QString, failure);
    QFETCH(QString, text);
    NoticeBar* bar = WindowProbe::noticeBar(*m_window);
    if (failure == u"slot") {
        causeSlotNotice();
        QCOMPARE(WindowProbe::lbSlot(*m_window)[4]->BackColor(), rgb(12, 34, 56));
    } else if (failure == u"shade") {
        // A temporary folder that is a file: the bitmap cannot be made.
        QFile blocker(QDir::tempPath() + QStringLiteral("/not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("TMPDIR", QFile::encodeName(blocker.fileName()));
        QVERIFY(realClickOn(WindowProbe::opPal(*m_window)[0]));
        QVERIFY(WindowProbe::opPal(*m_window)[0]->isChecked());
    } else {
        int attempts = 0;
        m_window->writeClipboard = [&](const QString&) {
            ++attempts;
            return false;
        };
        // The button clicks on the release, so the notice comes with the release itself.
        QVERIFY(realClickOn(WindowProbe::btCopy(*m_window)[0]));
        QCOMPARE(attempts, 1);
    }
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), text);
    // On the screen, inside the window, along its bottom, over no colour control.
    QVERIFY(m_window->rect().contains(bar->geometry()));
    QVERIFY(bar->geometry().top() >= WindowProbe::opModify(*m_window)[0]->mapTo(m_window.get(), QPoint(0, 0)).y()
                                         + WindowProbe::opModify(*m_window)[0]->height());
    QVERIFY2(barColourOnScreen(bar) > 0.5, qPrintable(QString::number(barColourOnScreen(bar))));

    // Moving the pointer is no action: it stays, and shows.
    QVERIFY(realMoveTo(WindowProbe::lbColor(*m_window)));
    QVERIFY(bar->isVisible());
    QVERIFY(barColourOnScreen(bar) > 0.5);
}

void NoticeTest::nextPress_closesTheBarAndStillActs()
{
    causeSlotNotice();
    // A left press on a slot closes the notice and takes the slot's colour, as it would anyway.
    probe::commit(*m_window, rgb(1, 1, 1));
    QVERIFY(realClickOn(WindowProbe::lbSlot(*m_window)[4]));
    QVERIFY(!WindowProbe::noticeBar(*m_window)->isVisible());
    QCOMPARE(m_window->state().committed(), rgb(12, 34, 56));
    QVERIFY(barColourOnScreen(WindowProbe::noticeBar(*m_window)) < 0.1);
}

void NoticeTest::nextKey_closesTheBar()
{
    causeSlotNotice();
    WindowProbe::txCol(*m_window)[0]->setFocus();
    QVERIFY(realMoveTo(WindowProbe::txCol(*m_window)[0]));
    QVERIFY(realKey(QStringLiteral("End")));
    QTRY_VERIFY(!WindowProbe::noticeBar(*m_window)->isVisible());
}

void NoticeTest::clickOnTheBar_closesItAndReachesNothingBeneath()
{
    int dialogs = 0;
    m_window->chooseColor = [&](const QColor&, QWidget*) -> std::optional<QColor> {
        ++dialogs;
        return std::nullopt;
    };
    causeSlotNotice();
    // Where the bar lies over the browse button.
    const QRect button(WindowProbe::btDialog(*m_window)->mapTo(m_window.get(), QPoint(0, 0)),
                       WindowProbe::btDialog(*m_window)->size());
    const QRect overlap = WindowProbe::noticeBar(*m_window)->geometry() & button;
    QVERIFY(!overlap.isEmpty());
    QVERIFY(realClickInWindow(m_window.get(), overlap.center()));
    QVERIFY(!WindowProbe::noticeBar(*m_window)->isVisible());
    QCOMPARE(dialogs, 0);
    // With the bar gone the button answers there again.
    QVERIFY(realClickInWindow(m_window.get(), overlap.center()));
    QCOMPARE(dialogs, 1);
}

QTEST_MAIN(NoticeTest)
#include "test_notices.moc"
