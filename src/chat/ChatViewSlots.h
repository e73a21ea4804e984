#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the chat screens take the group screens (provided in ChatViews.cpp). A slot that nothing
// provides opens nothing.
// - "groupChat": a group's thread; `groupId`. Signals back() and closeRequested().
// - "newGroup": the creation of a group; no properties. Signals back() and groupRequested(groupId).
class ChatViewSlots : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static void provide(const QString &name, const QUrl &qml);

    // The view of the slot; empty while nothing provides it.
    Q_INVOKABLE QUrl view(const QString &name) const;

private:
    static QHash<QString, QUrl> &views();
};
