/*
 * Keeps one refused address and signals only when the kept value really changes.
 */
#include "UnopenedAddress.h"

bool UnopenedAddress::canBeOpenedElsewhere(const QUrl &url)
{
    const QString scheme = url.scheme();
    // A mailto address has no host: its recipient is the path, so a bare "mailto:" is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

void UnopenedAddress::report(const QUrl &url)
{
    if (!canBeOpenedElsewhere(url))
        return;
    if (m_address == url)
        return;
    // Stored before the signal, so that a slot calling address() reads the new one.
    m_address = url;
    Q_EMIT addressChanged();
}

void UnopenedAddress::clear()
{
    if (m_address.isEmpty())
        return;
    m_address.clear();
    Q_EMIT addressChanged();
}

#include "moc_UnopenedAddress.cpp"
