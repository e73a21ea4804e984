/*
 * Keeps one process-wide map from slot names to QML files; providing a name again replaces its
 * URL.
 */
#include "GarageViewSlots.h"

#include "components/ScreenTypes.h"

void GarageViewSlots::provide(const QString &name, const QUrl &qml)
{
    views().insert(name, qml);
    ScreenTypes::announce(qml);
}

QUrl GarageViewSlots::view(const QString &name) const
{
    return views().value(name);
}

QHash<QString, QUrl> &GarageViewSlots::views()
{
    static QHash<QString, QUrl> registered;
    return registered;
}

#include "moc_GarageViewSlots.cpp"
