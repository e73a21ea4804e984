/*
 * Holds the language a test sets and announces a change.
 */
#include "FakeDeviceLocale.h"

FakeDeviceLocale::FakeDeviceLocale(const QString &identifier, QObject *parent)
    : DeviceLocale(parent), m_identifier(identifier)
{
}

QString FakeDeviceLocale::identifier() const
{
    return m_identifier;
}

void FakeDeviceLocale::setIdentifier(const QString &identifier)
{
    if (identifier == m_identifier)
        return;
    // Stored before the signal, so a receiver calling identifier() gets the new value.
    m_identifier = identifier;
    Q_EMIT changed();
}

#include "moc_FakeDeviceLocale.cpp"
