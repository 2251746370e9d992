#include "skin/orvikform.h"

namespace tintwell {

OrvikForm::OrvikForm(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, Qt::white);
    setPalette(face);
}

void OrvikForm::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void OrvikForm::SetRgn(QWidget* target, int corner)
{
    Q_UNUSED(target);
    Q_UNUSED(corner);
}

} // namespace tintwell
