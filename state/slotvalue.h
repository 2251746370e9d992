#pragma once

// Reading a memory slot's stored value: plain text in, a colour out, no settings store in sight.
// The store file itself is read and written line by line here too, its `[Slots]` and its
// `[History]` of picked colours, so that no value in it, however damaged, goes through a general
// settings reader.

#include "colormodel/modcolor.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace tintwell {

/// The most colours the history of picks keeps.
inline constexpr int kHistoryLength = 50;

/// The colour a stored slot value stands for. The decimal text of a signed 32-bit integer in
/// 0..16777215 (as QString::toInt reads it) gives that colour; anything else, damaged text, a
/// number out of that range or no number at all, gives white (16777215).
ColorValue slotColor(const QString& stored);

/// The colour a stored value stands for: the decimal text of an integer in 0..16777215, as
/// QString::toInt reads it; nothing for anything else.
std::optional<ColorValue> storedColour(const QString& stored);

/// The colours of slots 0..count-1 in the text of a store file: the lines `ColorN=value` of its
/// `[Slots]` sections, the last one of a key winning. A missing key, a value that is not a colour
/// (slotColor) and every line the reader does not understand give white; no input fails.
QList<ColorValue> slotsInStoreText(const QByteArray& contents, int count);

/// The text of a store file with the slots given in place of those it holds: the `ColorN` lines
/// of its `[Slots]` sections make way for one line a slot, written after the first `[Slots]`
/// header (or in a new section at the end); every other line stays as it is, byte for byte.
QByteArray storeTextWithSlots(const QByteArray& contents, std::span<const ColorValue> slots);

/// The history of picks in the text of a store file, newest first: the lines `ColorN=value` (N
/// 0..kHistoryLength-1) of its `[History]` sections in the order of N, the last one of a key
/// winning. A value that is not a colour (storedColour) and a colour already read are left out;
/// no input fails, and a file without the section has an empty history.
QList<ColorValue> historyInStoreText(const QByteArray& contents);

/// The text of a store file with history (newest first, at most kHistoryLength) in place of the
/// one it holds: the `ColorN` lines of its `[History]` sections make way for one line a colour,
/// written after the first `[History]` header (or in a new section at the end); every other line
/// stays as it is, byte for byte.
QByteArray storeTextWithHistory(const QByteArray& contents, std::span<const ColorValue> history);

/// history with colour (0..16777215) taken again: at the front, out of the place it held, and
/// the oldest colours beyond kHistoryLength let go.
QList<ColorValue> historyWithPicked(QList<ColorValue> history, ColorValue colour);

} // namespace tintwell
