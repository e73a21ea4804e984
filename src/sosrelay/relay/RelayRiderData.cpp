#include "RelayRiderData.h"

#include "OfflineSOS.h"

#include "device/Keychain.h"
#include "device/Settings.h"

void forgetRelayDataOf(Settings &settings, Keychain &keychain, const QString &uid)
{
    if (uid.isEmpty())
        return;
    // The name part is empty: the prefix of every key of the account.
    const QStringList keys = settings.keys(OfflineSOS::deviceKey(uid, QString()));
    for (const QString &key : keys)
        settings.remove(key);
    keychain.remove(OfflineSOS::keychainService, uid);
}
