#include "SwipeItemOwner.h"

void SwipeItemOwner::setItem(QQuickItem *item)
{
    if (item == m_item)
        return;
    m_item = item;
    // An item that already has an owner is left to it.
    if (item && !item->parent())
        item->setParent(this);
    Q_EMIT itemChanged();
}

#include "moc_SwipeItemOwner.cpp"
