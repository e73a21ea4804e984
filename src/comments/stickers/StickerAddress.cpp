/*
 * Turns a sticker id into a picture address, looking it up in the sticker library unless the id is
 * of the built-in kind. setStickerId() clears the previous result first, then the lookup fills in
 * either the address or the failed flag.
 */
#include "StickerAddress.h"

#include "StickerLibraryRepository.h"

QString StickerAddress::kind() const
{
    if (m_stickerId.startsWith(QStringLiteral("giphy_")))
        return QStringLiteral("giphy");
    if (m_stickerId.startsWith(QStringLiteral("own_")))
        return QStringLiteral("own");
    // Any id without a known prefix lands here, an empty one included, and so starts no lookup.
    return QStringLiteral("builtIn");
}

void StickerAddress::setStickerId(const QString &id)
{
    if (id == m_stickerId)
        return;
    m_stickerId = id;
    // Cleared before the signals, so a receiver never sees the new id with the old sticker's
    // address.
    m_url.clear();
    m_failed = false;
    Q_EMIT stickerIdChanged();
    Q_EMIT stateChanged();
    if (kind() == QLatin1String("builtIn")) {
        // A lookup for the previous id may still be running, and its result would otherwise give
        // this sticker a foreign address.
        m_lookup.cancel();
        return;
    }
    m_lookup.restart(
        id,
        [id](CancellationToken token) { return StickerLibraryRepository::shared().media(id, token); },
        [this](QString url) {
            m_url = std::move(url);
            Q_EMIT stateChanged();
        },
        [this](std::exception_ptr) {
            m_failed = true;
            Q_EMIT stateChanged();
        });
}

#include "moc_StickerAddress.cpp"
