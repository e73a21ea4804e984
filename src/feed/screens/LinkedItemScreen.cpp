#include "LinkedItemScreen.h"

LinkedItemScreen::LinkedItemScreen(QObject *parent) : FeedItemActions(parent)
{
}

void LinkedItemScreen::setDestination(ContentDestination *destination)
{
    if (destination == m_destination)
        return;
    if (m_destination)
        disconnect(m_destination, nullptr, this, nullptr);
    m_destination = destination;
    if (destination)
        connect(destination, &ContentDestination::activeChanged, this, &LinkedItemScreen::feedActiveChanged);
    setFeed(destination ? destination->feed() : nullptr);
    Q_EMIT destinationChanged();
    Q_EMIT feedActiveChanged();
}

bool LinkedItemScreen::feedActive() const
{
    // A profile pushed over the item covers it.
    return m_destination && m_destination->active() && openUid().isEmpty();
}

void LinkedItemScreen::refresh()
{
    if (m_destination)
        m_destination->start();
}

void LinkedItemScreen::loadMore()
{
    // The screen shows the one item: the feed's next page does not belong here.
}

#include "moc_LinkedItemScreen.cpp"
