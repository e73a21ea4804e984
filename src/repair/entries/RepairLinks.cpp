/*
 * Checks the address with repairWebAddress before the platform's opener sees it; `&&`
 * short-circuits, so a rejected address is never dereferenced.
 */
#include "RepairLinks.h"

#include "RepairEntry.h"

#include "Platform.h"
#include "device/UrlOpener.h"

RepairLinks::RepairLinks(QObject *parent) : QObject(parent) {}

bool RepairLinks::openSource(const QString &address)
{
    const std::optional<QUrl> url = repairWebAddress(address);
    return url && Platform::current().urlOpener().open(*url);
}

#include "moc_RepairLinks.cpp"
