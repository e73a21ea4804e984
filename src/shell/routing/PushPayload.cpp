/*
 * Reads a push's text values and compares its recipient with the signed-in uid.
 */
#include "PushPayload.h"

#include "text/DictionaryReaders.h"

std::optional<QString> PushPayload::text(const QString &key) const
{
    return str(userInfo, key);
}

bool isAddressedToDevice(const PushPayload &payload, const std::optional<QString> &signedInUid)
{
    // Two empty optionals are equal, while an empty one differs from every uid.
    return payload.recipientUid() == signedInUid;
}

bool isSuppressedInForeground(const PushPayload &payload, const std::optional<QString> &signedInUid)
{
    const std::optional<QString> recipient = payload.recipientUid();
    return recipient && recipient != signedInUid;
}
