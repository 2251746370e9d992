// PipeWire loaded when a screen cast is read: found with every function the read needs, and a
// missing or foreign library told apart from it.

#include "screenpick/pipewirelibrary.h"

#include <QTest>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Counts the non-null entries in a PipeWireLibrary, the figure by which load() tells a complete
// table from an empty one. Its rows start from a copy of the filled table that pipeWire() returns,
// so a failed load has to clear what was there, not just leave it alone. The last test goes past
// the pointers and runs a real loop through them. Both need PipeWire on the machine, as they first
// require pipeWire() to be non-null.
int foundFunctions(const tintwell::PipeWireLibrary& library)
{
    // Casting to const void* lets one array hold functions of different signatures. A function
    // added to the table goes uncounted until it is listed here, and the 15 in load() has to grow
    // with it.
    const void* functions[] = {reinterpret_cast<const void*>(library.init),
                               reinterpret_cast<const void*>(library.loopNew),
                               reinterpret_cast<const void*>(library.loopDestroy),
                               reinterpret_cast<const void*>(library.contextNew),
                               reinterpret_cast<const void*>(library.contextDestroy),
                               reinterpret_cast<const void*>(library.contextConnectFd),
                               reinterpret_cast<const void*>(library.coreDisconnect),
                               reinterpret_cast<const void*>(library.propertiesNew),
                               reinterpret_cast<const void*>(library.streamNew),
                               reinterpret_cast<const void*>(library.streamDestroy),
                               reinterpret_cast<const void*>(library.streamAddListener),
                               reinterpret_cast<const void*>(library.streamConnect),
                               reinterpret_cast<const void*>(library.streamUpdateParams),
                               reinterpret_cast<const void*>(library.streamDequeueBuffer),
                               reinterpret_cast<const void*>(library.streamQueueBuffer)};
    return static_cast<int>(std::count_if(std::begin(functions), std::end(functions), [](const void* f) { return f; }));
}

} // namespace

class PipeWireLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data();
    void load();
    void systemLibrary_makesLoops();
};

void PipeWireLibraryTest::load_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loads");
    QTest::newRow("PipeWire") << u"pipewire-0.3"_s << true;
    QTest::newRow("missing") << u"tintwell-no-such-library"_s << false;
    QTest::newRow("another library") << u"xcb-shm"_s << false; // libxcb-shm.so.0: no PipeWire in it
}

void PipeWireLibraryTest::load()
{
    QFETCH(QString, name);
    QFETCH(bool, loads);
    QVERIFY(tintwell::pipeWire() != nullptr);
    tintwell::PipeWireLibrary library = *tintwell::pipeWire(); // emptied where the load fails
    QString error;
    QCOMPARE(tintwell::loadPipeWireLibrary(name, library, &error), loads);
    // A half-filled table fails in every row: 14 functions match neither 15 nor 0.
    QCOMPARE(foundFunctions(library), loads ? 15 : 0);
    QCOMPARE(error.isEmpty(), loads);
}

void PipeWireLibraryTest::systemLibrary_makesLoops()
{
    const tintwell::PipeWireLibrary* pw = tintwell::pipeWire();
    QVERIFY(pw != nullptr);
    QCOMPARE(tintwell::pipeWire(), pw); // loaded once
    pw_loop* loop = pw->loopNew(nullptr);
    QVERIFY(loop != nullptr);
    // Polling needs a valid descriptor, and a negative one would mean the loop is unusable.
    QVERIFY(pw_loop_get_fd(loop) >= 0);
    pw->loopDestroy(loop);
}

// Without a GUI application the test needs no display.
QTEST_GUILESS_MAIN(PipeWireLibraryTest)
#include "test_pipewirelibrary.moc"
