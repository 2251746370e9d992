#include "state/slotvalue.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tintwell {

namespace {

constexpr QByteArrayView kSlotSection = "Slots";
constexpr QByteArrayView kHistorySection = "History";

// One line of the file, its end included, and what it means to the slots.
struct StoreLine
{
    QByteArrayView text;
    bool header = false;
    QByteArrayView section;    // of a header
    std::optional<int> slot;   // of a ColorN line in a [Slots] section
    std::optional<int> recent; // of a ColorN line in a [History] section
    QByteArrayView value;
};

// "Color" and a decimal index as the slot keys are written: no sign, blank or leading zero.
std::optional<int> slotIndex(QByteArrayView key, int count)
{
    if (!key.startsWith("Color") || key.size() == 5 || key.size() > 7)
        return std::nullopt;
    const QByteArrayView digits = key.sliced(5);
    if (digits.size() > 1 && digits.front() == '0')
        return std::nullopt;
    int index = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        index = index * 10 + (digit - '0');
    }
    return index < count ? std::optional<int>(index) : std::nullopt;
}

// Splits the file into its lines and reads each as a header, a slot line or something else. The
// reading is flat: no value is decoded beyond what a slot needs, so no line can go deep.
QList<StoreLine> storeLines(const QByteArray& contents, int count)
{
    QList<StoreLine> lines;
    QByteArrayView section;
    qsizetype start = 0;
    while (start < contents.size()) {
        qsizetype end = contents.indexOf('\n', start);
        end = end < 0 ? contents.size() : end + 1;
        StoreLine line;
        line.text = QByteArrayView(contents).sliced(start, end - start);
        const QByteArrayView content = line.text.trimmed();
        if (content.startsWith('[')) {
            const qsizetype close = content.indexOf(']');
            line.header = true;
            line.section = content.sliced(1, (close < 0 ? content.size() : close) - 1).trimmed();
            section = line.section;
        } else if (section == kSlotSection || section == kHistorySection) {
            const qsizetype equals = content.indexOf('=');
            if (equals > 0) {
                const QByteArrayView key = content.first(equals).trimmed();
                if (section == kSlotSection)
                    line.slot = slotIndex(key, count);
                else
                    line.recent = slotIndex(key, kHistoryLength);
                line.value = content.sliced(equals + 1).trimmed();
            }
        }
        lines.append(line);
        start = end;
    }
    return lines;
}

// The text of a value as written by hand or by a settings writer: quoted or plain, a comment after
// a semicolon left out. Anything else a settings writer encodes (a leading "@") is not a colour.
QString valueText(QByteArrayView value)
{
    if (value.startsWith('"')) {
        const qsizetype close = value.indexOf('"', 1);
        value = value.sliced(1, (close < 0 ? value.size() : close) - 1);
    } else if (const qsizetype comment = value.indexOf(';'); comment >= 0) {
        value = value.first(comment).trimmed();
    }
    if (value.startsWith('@'))
        return {};
    return QString::fromLatin1(value);
}

QByteArray historyLines(std::span<const ColorValue> history)
{
    // Newest first, in the order of the keys, as a person reading the file expects.
    QByteArray text;
    for (int i = 0; i < int(history.size()) && i < kHistoryLength; ++i)
        text += "Color" + QByteArray::number(i) + '=' + QByteArray::number(history[i]) + '\n';
    return text;
}

QByteArray slotLines(std::span<const ColorValue> slots)
{
    // The order a settings writer gives them, by the text of the key: Color0, Color1, Color10,
    // Color2 and so on, so that a store written either way reads the same.
    QList<int> order;
    for (int i = 0; i < int(slots.size()); ++i)
        order.append(i);
    std::sort(order.begin(), order.end(), [](int a, int b) { return QByteArray::number(a) < QByteArray::number(b); });
    QByteArray text;
    for (const int i : order)
        text += "Color" + QByteArray::number(i) + '=' + QByteArray::number(slots[i]) + '\n';
    return text;
}

} // namespace

std::optional<ColorValue> storedColour(const QString& stored)
{
    bool ok = false;
    const int value = stored.toInt(&ok);
    if (!ok || value < 0 || value > kWhite)
        return std::nullopt;
    return value;
}

ColorValue slotColor(const QString& stored)
{
    // A slot only ever stores a shown colour; a value that is not the decimal text of one reads
    // as the default.
    return storedColour(stored).value_or(kWhite);
}

QList<ColorValue> slotsInStoreText(const QByteArray& contents, int count)
{
    QList<ColorValue> slots(count, kWhite);
    for (const StoreLine& line : storeLines(contents, count))
        if (line.slot)
            slots[*line.slot] = slotColor(valueText(line.value));
    return slots;
}

QByteArray storeTextWithSlots(const QByteArray& contents, std::span<const ColorValue> slots)
{
    QByteArray text;
    text.reserve(contents.size() + 256);
    bool written = false;
    for (const StoreLine& line : storeLines(contents, int(slots.size()))) {
        if (line.slot)
            continue;
        text += line.text;
        if (line.header && line.section == kSlotSection && !written) {
            if (!text.endsWith('\n'))
                text += '\n';
            text += slotLines(slots);
            written = true;
        }
    }
    if (!written) {
        // A new section goes after the others, a blank line between, as a settings writer puts it.
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        if (!text.isEmpty())
            text += '\n';
        text += "[Slots]\n" + slotLines(slots);
    }
    return text;
}

QList<ColorValue> historyInStoreText(const QByteArray& contents)
{
    std::array<std::optional<ColorValue>, kHistoryLength> byKey{};
    for (const StoreLine& line : storeLines(contents, 0))
        if (line.recent)
            byKey[*line.recent] = storedColour(valueText(line.value));
    // A hand-edited file may name a colour twice or leave a gap: the history still holds each
    // colour once, newest first.
    QList<ColorValue> history;
    for (const std::optional<ColorValue>& colour : byKey)
        if (colour && !history.contains(*colour))
            history.append(*colour);
    return history;
}

QByteArray storeTextWithHistory(const QByteArray& contents, std::span<const ColorValue> history)
{
    QByteArray text;
    text.reserve(contents.size() + 1024);
    bool written = false;
    for (const StoreLine& line : storeLines(contents, 0)) {
        if (line.recent)
            continue;
        text += line.text;
        if (line.header && line.section == kHistorySection && !written) {
            if (!text.endsWith('\n'))
                text += '\n';
            text += historyLines(history);
            written = true;
        }
    }
    if (!written && !history.empty()) {
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        if (!text.isEmpty())
            text += '\n';
        text += "[History]\n" + historyLines(history);
    }
    return text;
}

QList<ColorValue> historyWithPicked(QList<ColorValue> history, ColorValue colour)
{
    history.removeAll(colour);
    history.prepend(colour);
    if (history.size() > kHistoryLength)
        history.resize(kHistoryLength);
    return history;
}

} // namespace tintwell
