#pragma once

#include <QString>

// A server key shown once to the administrator. It lives only in memory; copying puts it on this
// device's clipboard alone (never handed to the rider's other devices), where it expires.
namespace OneTimeKey {

// How long a copied key stays on the clipboard.
inline constexpr qint64 clipboardLifetimeMs = 120'000;

// The text shown and copied: the partner id, a line feed, the key.
QString text(const QString &partnerId, const QString &key);
// Puts `text` on the platform's clipboard, local only, expiring after clipboardLifetimeMs.
void copyLocally(const QString &text);

} // namespace OneTimeKey
