#pragma once

// The fonts the window's own texts are drawn in. Its Chinese texts come from a subset of the CJK
// font compiled into the program (resources/fonts/README), which holds the glyphs of those texts
// and nothing else: the installed CJK font, many megabytes, is then not read to show the window.
// Whatever the subset lacks, such as text a person types into a box, is drawn from the installed
// fonts as before.

#include <QFont>
#include <QString>

namespace tintwell {

/// The family name of the compiled-in Han subset, registered with the application's fonts on the
/// first call; empty when the build has no subset or it could not be registered. Needs a
/// QGuiApplication.
QString uiHanFamily();

/// A font of the family, size and weight that draws the characters it lacks from the Han subset
/// before it turns to the installed fonts. Its family is resolved at that size and weight: the
/// font engine loaded to find it is the one that draws the font's texts, not one of a size the
/// window never shows.
QFont uiFont(const QString& family, qreal pointSize, QFont::Weight weight = QFont::Normal);

/// The same for a font already made: the subset is put after its families.
QFont withUiHanFallback(QFont font);

/// Gives the application's font, which tooltips, menus and message boxes are drawn in, the Han
/// subset after its own family. Calling it again changes nothing.
void useUiHanFallbackForApplication();

} // namespace tintwell
