// The colours last picked from the screen, as the window keeps and offers them: every pick goes to
// the front of the history in the store (state/slotstore.h), which other instances share, and the
// right-click menu offers them back.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/texts.h"
#include "surface/picturesurface.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace tintwell {

namespace {

QIcon swatchIcon(ColorValue colour, const QColor& outline)
{
    QPixmap swatch(16, 16);
    swatch.fill(QColor(toRgb(colour)));
    QPainter painter(&swatch);
    painter.setPen(outline);
    painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    return QIcon(swatch);
}

} // namespace

void frmColorPicker::rememberPick(ColorValue colour)
{
    if (m_slotStore->addToHistory(colour) != SlotStore::Outcome::Stored)
        showNotice(btPick, texts::historyNotSaved());
}

void frmColorPicker::addRecentColours(QMenu* menu)
{
    menu->addSeparator();
    QMenu* recent = menu->addMenu(texts::recentColours());
    recent->setObjectName(QStringLiteral("recentColoursMenu"));
    const SlotStore::History& history = m_slotStore->history();
    if (history.isEmpty()) {
        recent->addAction(texts::noRecentColours())->setEnabled(false);
        return;
    }
    const QColor outline = QApplication::palette().color(QPalette::Text);
    for (const ColorValue colour : history) {
        const std::string hex = modColor::hexText(colour);
        QAction* action =
            recent->addAction(swatchIcon(colour, outline), QString::fromLatin1(hex.data(), qsizetype(hex.size())));
        connect(action, &QAction::triggered, this, [this, colour] { m_state.commit(colour); });
    }
}

} // namespace tintwell
