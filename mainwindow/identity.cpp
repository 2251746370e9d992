/*
 * Hands Qt one string as both application and organisation name, and a version fixed at compile
 * time.
 */
#include "mainwindow/identity.h"

#include <QCoreApplication>

namespace tintwell {

void nameApplication()
{
    QCoreApplication::setApplicationName(applicationName());
    QCoreApplication::setOrganizationName(applicationName());
    QCoreApplication::setApplicationVersion(QStringLiteral(TINTWELL_VERSION));
}

} // namespace tintwell
