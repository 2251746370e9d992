// Copying: the copy buttons and caption labels, the confirmation of every copy, the "Copy as" menu
// of the copy buttons, the caption labels and the large field, and the field's tooltip with the
// shown colour's CSS name and contrast.

#include "mainwindow/frmcolorpicker.h"

#include "colormodel/cssforms.h"
#include "colormodel/cssnames.h"
#include "mainwindow/copyconfirmation.h"
#include "mainwindow/texts.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolTip>

namespace tintwell {

void frmColorPicker::connectCopyMenus()
{
    m_copyConfirmation = new CopyConfirmation(this);
    const auto offerMenu = [this](QWidget* widget) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& pos) { showCopyMenu(widget, widget->mapToGlobal(pos)); });
    };
    for (int i = 0; i < kTextBoxCount; ++i) {
        offerMenu(btCopy[i]);
        offerMenu(lbCol[i]);
    }
    offerMenu(lbColor);
    // A right press on a swatch takes its colour; it opens no menu of the field beneath.
    for (PictureSurface* swatch : pcSmall)
        swatch->setContextMenuPolicy(Qt::PreventContextMenu);
    lbColor->installEventFilter(this);
}

void frmColorPicker::btCopy_Click(int index)
{
    // A clipboard that cannot be written is told beside the button; nothing else changes.
    copyText(btCopy[index], txCol[index]->text());
}

void frmColorPicker::lbCol_Click(int index) { btCopy_Click(index); }

QMenu* frmColorPicker::showCopyMenu(QWidget* near, const QPoint& globalPos)
{
    const ColorValue shown = m_state.shown();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("copyAsMenu"));
    menu->addSection(texts::copyAs());
    for (const CopyForm form : kCopyForms) {
        const QString text = QString::fromStdString(copyFormText(shown, form));
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, [this, near, text] { copyText(near, text); });
    }
    addRecentColours(menu);
    menu->popup(globalPos);
    return menu;
}

bool frmColorPicker::copyText(QWidget* near, const QString& text)
{
    if (!writeClipboard(text)) {
        m_copyConfirmation->hide();
        showNotice(near, texts::clipboardFailed());
        return false;
    }
    m_copyConfirmation->confirm(near, texts::copied(text));
    return true;
}

QString frmColorPicker::contrastTip() const
{
    const ColorValue shown = m_state.shown();
    const double white = contrastRatio(shown, kWhite);
    const double black = contrastRatio(shown, kBlack);
    const CssColourName name = cssColourName(shown);
    return texts::shownColourNameTip(texts::cssName(name.name, name.exact)) + QLatin1Char('\n')
           + texts::contrastTip(contrastRatioShown(white), contrastLevelOf(white), contrastRatioShown(black),
                                contrastLevelOf(black));
}

} // namespace tintwell
