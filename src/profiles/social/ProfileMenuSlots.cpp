/*
 * Keeps one table from slot name to QML address for the whole process: parts of the app fill it,
 * and the menu looks its screens up there.
 */
#include "ProfileMenuSlots.h"

#include "components/ScreenTypes.h"

#include <QHash>

namespace {

QHash<QString, QUrl> &profileMenuViews()
{
    // Built on the first call, so a part that registers while its library loads finds the table
    // ready.
    static QHash<QString, QUrl> registered;
    return registered;
}

} // namespace

namespace ProfileMenuSlots {

void provide(const QString &name, const QUrl &qml)
{
    // A second `provide` for the same name replaces the earlier address.
    profileMenuViews().insert(name, qml);
    ScreenTypes::announce(qml);
}

QUrl view(const QString &name)
{
    return profileMenuViews().value(name);
}

void withdraw(const QString &name)
{
    profileMenuViews().remove(name);
}

} // namespace ProfileMenuSlots
