// Arbitrary bytes as a stored slot value, read as UTF-8 and as Latin-1. Whatever the text, the
// reader gives a colour in 0..16777215, and reading that colour's decimal text gives it again.
// The first four bytes, taken as a signed 32-bit number, check the reader against the store's
// own writing: the decimal text of a number in 0..16777215 reads as that number, any other as
// white. The same bytes as a whole store file: its history holds at most fifty colours, each in
// range and once, and writing that history back changes neither the history nor the slots read.

#include "state/slotvalue.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tintwell;

namespace {

void checkReading(const QString& stored)
{
    const ColorValue colour = slotColor(stored);
    if (colour < 0 || colour > kWhite || slotColor(QString::number(colour)) != colour)
        std::abort();
}

void checkStoreFile(const QByteArray& contents)
{
    const QList<ColorValue> history = historyInStoreText(contents);
    if (history.size() > kHistoryLength)
        std::abort();
    for (qsizetype i = 0; i < history.size(); ++i)
        if (history[i] < 0 || history[i] > kWhite || history.indexOf(history[i]) != i)
            std::abort();
    const QByteArray rewritten = storeTextWithHistory(contents, history);
    if (historyInStoreText(rewritten) != history || slotsInStoreText(rewritten, 11) != slotsInStoreText(contents, 11))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    checkReading(QString::fromUtf8(bytes, length));
    checkReading(QString::fromLatin1(bytes, length));
    checkStoreFile(QByteArray(bytes, length));

    if (size >= 4) {
        std::int32_t number = 0;
        std::memcpy(&number, data, sizeof number);
        const ColorValue expected = number >= 0 && number <= kWhite ? number : kWhite;
        if (slotColor(QString::number(number)) != expected)
            std::abort();
    }
    return 0;
}
