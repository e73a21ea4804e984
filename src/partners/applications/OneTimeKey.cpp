/*
 * Joins a partner id and its key into one text and puts such a text on the clipboard with an
 * expiry.
 */
#include "OneTimeKey.h"

#include "Platform.h"
#include "device/Clipboard.h"

namespace OneTimeKey {

QString text(const QString &partnerId, const QString &key)
{
    return partnerId + u'\n' + key;
}

void copyLocally(const QString &text)
{
    Platform::current().clipboard().setText(text, true, clipboardLifetimeMs);
}

} // namespace OneTimeKey
