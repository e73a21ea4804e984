#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The 8 key-id bytes of the backend's hex text: exactly 16 hex digits of either case, nothing else.
std::optional<QByteArray> parseRelayKeyId(const QString &hex);
