// Every form the program writes reads back as the colour written, over all 16,777,216 colours:
// the digits the CSS Color 4 forms carry are enough, and the reader and writers agree. The colours
// are shared among threads. The sanitizer build takes every eleventh colour only.

#include "colormodel/csscolour.h"
#include "colormodel/cssforms.h"
#include "colormodel/cssnames.h"
#include "colormodel/pickformat.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace tintwell;

namespace {

#ifdef TINTWELL_ROUNDTRIP_STRIDE
// The stride must be positive: with 0 the loop in each thread would never leave its first colour.
// A stride of 11 is odd, so the low byte still runs through all 256 values.
constexpr int kStride = TINTWELL_ROUNDTRIP_STRIDE;
#else
constexpr int kStride = 1;
#endif

} // namespace

class TestCssColourRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyWrittenForm_readsBackAsTheSameColour_data()
    {
        // Rows of both enums share this int column; pickFormat says which enum the number is cast
        // back to.
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("pickFormat");
        // hsl is left out: its figures are whole numbers, rounded as CSS rounds, and cannot tell
        // 16,777,216 colours apart. The name is checked for the named colours below.
        for (const CopyForm form : kCopyForms) {
            if (form == CopyForm::CssHsl || form == CopyForm::CssName)
                continue;
            const std::string sample = copyFormText(rgb(227, 76, 38), form);
            QTest::newRow(sample.c_str()) << static_cast<int>(form) << false;
        }
        for (std::size_t i = 0; i < kPickFormatNames.size(); ++i) {
            // The result is dereferenced unchecked, so each name in kPickFormatNames must be one
            // that pickFormatNamed knows.
            const PickFormat format = *pickFormatNamed(kPickFormatNames[i]);
            if (format == PickFormat::Hsl || format == PickFormat::Name)
                continue;
            QTest::newRow(("--format " + std::string(kPickFormatNames[i])).c_str()) << static_cast<int>(format) << true;
        }
    }
    void everyWrittenForm_readsBackAsTheSameColour()
    {
        QFETCH(int, form);
        QFETCH(bool, pickFormat);
        // The lambda runs on every thread at once, which works because the two fetched values it
        // refers to are only read.
        const auto written = [&](ColorValue colour) {
            return pickFormat ? pickFormatText(colour, static_cast<PickFormat>(form))
                              : copyFormText(colour, static_cast<CopyForm>(form));
        };
        std::atomic<int> failures{0};
        std::mutex firstLock;
        std::vector<std::string> first;
        // hardware_concurrency may return 0 when the count is unknown; no thread would then start
        // and the test would pass unchecked.
        const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < threadCount; ++t) {
            threads.emplace_back([&, t] {
                // Threads take interleaved colours: with 4 threads and stride 1, thread 1 checks
                // 1, 5, 9 and so on. No colour is checked twice and none is left out.
                for (ColorValue colour = static_cast<ColorValue>(t) * kStride; colour <= kWhite;
                     colour += static_cast<ColorValue>(threadCount) * kStride) {
                    const std::string text = written(colour);
                    const std::optional<CssColourReading> reading = readCssColour(text);
                    // An equal colour is not enough: a reading that dropped alpha or was gamut
                    // mapped counts as a failure too.
                    if (reading && reading->colour == colour && !reading->alphaDropped && !reading->gamutMapped)
                        continue;
                    // The old count decides, so exactly the first five failures keep a text,
                    // whichever threads find them.
                    if (failures++ < 5) {
                        const std::scoped_lock lock(firstLock);
                        first.push_back(text + " -> "
                                        + (reading ? std::to_string(reading->colour) : std::string("nothing")) + " for "
                                        + std::to_string(colour));
                    }
                }
            });
        }
        // The threads refer to locals of this function, so they must end before it returns; after
        // the joins, first is read without the lock.
        for (std::thread& thread : threads)
            thread.join();
        for (const std::string& failure : first)
            qWarning("%s", failure.c_str());
        // Checked here rather than in the threads, because a failing QCOMPARE only returns from
        // the function it stands in.
        QCOMPARE(failures.load(), 0);
    }

    void namedColours_readBackByName()
    {
        for (const CssNamedColour& entry : kCssNamedColours) {
            const std::string name = pickFormatText(entry.value, PickFormat::Name);
            QVERIFY2(name.front() != '~', name.c_str());
            // Only the value is compared, so two names for one colour, such as aqua and cyan, both
            // pass.
            const std::optional<CssColourReading> reading = readCssColour(name);
            QVERIFY2(reading && reading->colour == entry.value, name.c_str());
            QCOMPARE(copyFormText(entry.value, CopyForm::CssName), name);
        }
    }
};

QTEST_APPLESS_MAIN(TestCssColourRoundTrip)
#include "test_csscolour_roundtrip.moc"
