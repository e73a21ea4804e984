/*
 * Keeps one process-wide table from slot name to QML address; providing a name again replaces its
 * view, and an unknown name reads as an empty address.
 */
#include "FeedViewSlots.h"

#include "components/ScreenTypes.h"

void FeedViewSlots::provide(const QString &name, const QUrl &qml)
{
    views().insert(name, qml);
    ScreenTypes::announce(qml);
}

QUrl FeedViewSlots::view(const QString &name) const
{
    return views().value(name);
}

QHash<QString, QUrl> &FeedViewSlots::views()
{
    static QHash<QString, QUrl> registered;
    return registered;
}

#include "moc_FeedViewSlots.cpp"
