/*
 * Mirrors the shared UnopenedAddress without keeping a copy of the address: reads and dismissal go
 * straight to the source, and its change signal resets the copied mark.
 */
#include "UnopenedLinkNotice.h"

#include "Platform.h"
#include "device/Clipboard.h"
#include "device/UnopenedAddress.h"

UnopenedLinkNotice::UnopenedLinkNotice(QObject *parent)
    : QObject(parent), m_source(&Platform::current().shared<UnopenedAddress>())
{
    connect(m_source, &UnopenedAddress::addressChanged, this, [this] {
        // Reset first, so a handler of addressChanged never sees the new address marked as copied.
        setCopied(false);
        Q_EMIT addressChanged();
    });
}

QString UnopenedLinkNotice::address() const
{
    // The QPointer turns null if the source is destroyed, and the notice then reads as empty.
    return m_source ? m_source->address().toString() : QString();
}

void UnopenedLinkNotice::copy()
{
    const QString text = address();
    if (text.isEmpty())
        return;
    Platform::current().clipboard().setText(text);
    setCopied(true);
}

void UnopenedLinkNotice::dismiss()
{
    if (m_source)
        m_source->clear();
}

void UnopenedLinkNotice::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged();
}

#include "moc_UnopenedLinkNotice.cpp"
