/*
 * Keeps one table of slot names and QML views for the process; registering a name again replaces
 * its view.
 */
#include "ChatViewSlots.h"

#include "components/ScreenTypes.h"

void ChatViewSlots::provide(const QString &name, const QUrl &qml)
{
    views().insert(name, qml);
    ScreenTypes::announce(qml);
}

QUrl ChatViewSlots::view(const QString &name) const
{
    return views().value(name);
}

QHash<QString, QUrl> &ChatViewSlots::views()
{
    // Created on the first call, so registering during startup depends on no initialisation order.
    static QHash<QString, QUrl> provided;
    return provided;
}

#include "moc_ChatViewSlots.cpp"
