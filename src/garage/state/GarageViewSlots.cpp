#include "GarageViewSlots.h"

void GarageViewSlots::provide(const QString &name, const QUrl &qml)
{
    views().insert(name, qml);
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
