#pragma once

// Artwork drawn by the program itself, where the picture is fully determined by its description.

#include <QCursor>
#include <QImage>

namespace tintwell {

/// The 32 x 32 crosshair pointer image: a black circle of radius 8 round the centre (16, 16),
/// crossed by yellow lines from 5 to 27 in x and in y; the pixels either side of the centre along
/// both lines are black, the centre and everything else transparent.
QImage crosshairImage();

/// The crosshair as a pointer, hot spot at the centre.
QCursor crosshairCursor();

/// A picture compiled into the program (":/skin/101.bmp", ":/icons/tintwell-16.png"), read by the
/// handler its name's suffix gives, which Qt holds itself. A null image if it cannot be read.
QImage compiledPicture(const QString& path);

} // namespace tintwell
