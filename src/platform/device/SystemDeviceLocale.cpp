/*
 * Reads the system locale afresh on each call and rewrites its name with hyphens.
 */
#include "SystemDeviceLocale.h"

#include <QLocale>

QString SystemDeviceLocale::identifier() const
{
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        return {};
    return locale.name().replace(u'_', u'-');
}

#include "moc_SystemDeviceLocale.cpp"
