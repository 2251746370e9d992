#pragma once

// Reading a memory slot's stored value: plain text in, a colour out, no settings store in sight.

#include "colormodel/modcolor.h"

#include <QString>

namespace tintwell {

/// The colour a stored slot value stands for. The decimal text of a signed 32-bit integer in
/// 0..16777215 (as QString::toInt reads it) gives that colour; anything else, damaged text, a
/// number out of that range or no number at all, gives white (16777215).
ColorValue slotColor(const QString& stored);

} // namespace tintwell
