#include "mainwindow/slotvalue.h"

namespace tintwell {

ColorValue slotColor(const QString& stored)
{
    // A slot only ever stores a shown colour; a value that is not the decimal text of one reads
    // as the default.
    bool ok = false;
    const int value = stored.toInt(&ok);
    return ok && value >= 0 && value <= kWhite ? value : kWhite;
}

} // namespace tintwell
