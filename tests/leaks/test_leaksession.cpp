// One whole session of the program, for a leak checker to watch: the start, 200 screen picks, a
// shade-square rendering, a slot stored and the close. The session is checked as it goes (each
// pick takes the pixel pressed and lets its overlay and snapshot go, no window or object is left
// over); in the sanitizer build LeakSanitizer then reports anything still unreleased at exit,
// which fails the test. Needs a real X server for the picks.

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "screenpick/frmscreen.h"
#include "screenpick/screenapi.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/snapshotsurface.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace tintwell;

namespace {

constexpr int kPicks = 200;

QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tintwell/Tintwell.ini");
}

void finishDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class TestLeakSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeSession_releasesEverythingItTakes()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const int windowsBefore = QApplication::topLevelWidgets().size();
        auto window = std::make_unique<frmColorPicker>();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const int windowsOpen = QApplication::topLevelWidgets().size();
        const qsizetype objectsOpen = window->findChildren<QObject*>().size();

        for (int pick = 0; pick < kPicks; ++pick) {
            QTest::mouseClick(WindowProbe::btPick(*window), Qt::LeftButton);
            frmScreen* overlay = WindowProbe::shownOverlay(*window);
            QVERIFY(overlay);
            QVERIFY(!WindowProbe::btPick(*window)->isEnabled());
            QTRY_COMPARE(ScreenAPI::BitmapPicture::liveCount(), 1);
            // Over the frozen image of the window itself, a different place each time.
            const QPoint at = window->mapToGlobal(QPoint(20 + pick * 3 % 560, 20 + pick * 7 % 300));
            const ColorValue expected = fromRgb(overlay->Picture1->Picture()->bitmap().pixel(at));
            QTest::mouseClick(overlay->Picture1, Qt::LeftButton, {}, overlay->Picture1->mapFromGlobal(at));
            QCOMPARE(WindowProbe::lbColor(*window)->BackColor(), expected);
            QVERIFY(!WindowProbe::shownOverlay(*window));
            QVERIFY(WindowProbe::btPick(*window)->isEnabled());
            QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
            finishDeferredDeletes();
            // The overlay window is kept hidden for the next pick.
            QCOMPARE(QApplication::topLevelWidgets().size(), windowsOpen + 1);
        }
        QCOMPARE(window->findChildren<QObject*>().size(), objectsOpen);

        WindowProbe::opPal(*window)[0]->click();
        const ColorValue current = window->state().committed();
        QCOMPARE(WindowProbe::pcMain(*window)->Point(0, 0), kWhite);
        QCOMPARE(WindowProbe::pcMain(*window)->Point(255, 0), current);
        QVERIFY(QDir(QDir::tempPath()).entryList(QDir::Files).isEmpty());

        QTest::mouseClick(WindowProbe::lbSlot(*window)[4], Qt::RightButton, {}, QPoint(5, 5));
        QSettings store(storePath(), QSettings::IniFormat);
        QCOMPARE(store.value(QStringLiteral("Slots/Color4")).toString(),
                 QString::number(WindowProbe::lbColor(*window)->BackColor()));

        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        window.reset();
        finishDeferredDeletes();
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
        QCOMPARE(keptSharedGrabBytes(), 0);
    }
};

QTEST_MAIN(TestLeakSession)
#include "test_leaksession.moc"
