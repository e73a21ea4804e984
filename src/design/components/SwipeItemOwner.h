#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Keeps an item that a SwipeDelegate makes from its swipe's component on the first swipe. The
// delegate makes that item with no owner and never deletes it, so every row once swiped would leave
// its action item (and all inside it) behind when the row goes: a deleted vehicle's or chat's row, or
// each row when its list closes. Declared in the row, this owner belongs to the row and takes the
// item as its child, so the item goes with the row.
class SwipeItemOwner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)

public:
    using QObject::QObject;

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);

Q_SIGNALS:
    void itemChanged();

private:
    QPointer<QQuickItem> m_item;
};
