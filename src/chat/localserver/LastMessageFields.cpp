/*
 * Derives a chat's last-message fields from a stored message, with previewOf() supplying the text
 * and fieldsOf() the whole set.
 */
#include "LastMessageFields.h"

#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

namespace {

constexpr int chatPreviewLength = 200;

QString previewOf(const QVariantMap &message)
{
    // Tested before the text, so a message with both shows the label.
    if (message.value(QStringLiteral("location")).typeId() == QMetaType::QVariantMap)
        return QStringLiteral("📍 Standort geteilt");
    // Cut by graphemes, so an emoji built from several code points is not split at the limit.
    return Graphemes::left(str(message, QStringLiteral("text")).value_or(QString()), chatPreviewLength);
}

} // namespace

namespace lastMessage {

QVariantMap fieldsOf(const std::optional<QVariantMap> &newest)
{
    if (!newest)
        return {{QStringLiteral("lastMessageText"), QString()}, {QStringLiteral("lastMessageSenderUid"), QString()}};
    return {{QStringLiteral("lastMessageText"), previewOf(*newest)},
            {QStringLiteral("lastMessageSenderUid"), str(*newest, QStringLiteral("senderUid")).value_or(QString())},
            {QStringLiteral("lastMessageAtEpochMillis"), int64(*newest, QStringLiteral("createdAtEpochMillis"))}};
}

} // namespace lastMessage
