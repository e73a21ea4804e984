/*
 * Turns loosely typed answer maps into the assistant's records. The AiReading functions check a
 * value's stored type before converting it, so an unusable field gives a default or no value
 * instead of a failure. The fromAnswer and fromRecord builders combine these readers field by
 * field. Optional fields stay std::optional in the records and become a QVariant only in the
 * getters that the properties read.
 */
#include "AiRecords.h"

#include "text/DictionaryReaders.h"

#include <cmath>

namespace {

using namespace AiReading;

// The text under `key` when it is text and not empty.
std::optional<QString> aiPresentText(const QVariantMap &dictionary, const QString &key)
{
    std::optional<QString> value = str(dictionary, key);
    // Empty text counts as absent, so a question is either missing or has something to show.
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

// A follow-up exchange without a usable maximum of messages allows five.
qint64 aiFollowUpMaximum(const QVariantMap &dictionary)
{
    // Zero and negative numbers count as unusable too, which keeps the maximum at 1 or more.
    const qint64 maximum = int64(dictionary, QStringLiteral("maxMessages"));
    return maximum > 0 ? maximum : 5;
}

QVariant aiOptionalText(const std::optional<QString> &value)
{
    // No value becomes an invalid QVariant, which differs from one holding empty text.
    return value ? QVariant(*value) : QVariant();
}

} // namespace

namespace AiReading {

QList<QVariantMap> records(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    // The stored type is compared exactly, because toList() would also convert other kinds, such
    // as a QStringList.
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QList<QVariantMap> result;
    const QVariantList list = value.toList();
    result.reserve(list.size());
    for (const QVariant &element : list) {
        // One wrong element discards the records already collected: two dictionaries followed by a
        // number give an empty list, not two records.
        if (element.typeId() != QMetaType::QVariantMap)
            return {};
        result.append(element.toMap());
    }
    return result;
}

QVariantMap nested(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

std::optional<double> decimal(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN and the infinities are dropped here, so callers can calculate with the result
        // without checking again.
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool flag(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    // The type check comes first because toBool() would also accept numbers and texts.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString text(const QVariantMap &dictionary, const QString &key)
{
    return str(dictionary, key).value_or(QString());
}

} // namespace AiReading

AiStatus AiStatus::fromAnswer(const QVariantMap &answer)
{
    // A missing "wish" gives an empty map, and looking up "followUp" in that gives another, so the
    // reads below need no checks for absent levels.
    const QVariantMap wish = nested(answer, QStringLiteral("wish"));
    const QVariantMap followUp = nested(wish, QStringLiteral("followUp"));
    AiStatus status;
    status.available = flag(answer, QStringLiteral("available"));
    status.chatTokenLimit = int64(answer, QStringLiteral("chatTokenLimit"));
    status.messageMaxChars = int64(answer, QStringLiteral("messageMaxChars"));
    status.messagesLeftToday = int64(answer, QStringLiteral("messagesLeftToday"));
    status.imagesLeft = int64(answer, QStringLiteral("imagesLeft"));
    status.maxImagesPerMessage = int64(answer, QStringLiteral("maxImagesPerMessage"));
    status.wishAvailable = flag(wish, QStringLiteral("available"));
    // Kept optional, so a time the server did not send stays distinct from a real 0.
    status.wishNextAt = decimal(wish, QStringLiteral("nextAt"));
    status.wishMinChars = int64(wish, QStringLiteral("minChars"));
    status.wishMaxChars = int64(wish, QStringLiteral("maxChars"));
    status.wishMaxImages = int64(wish, QStringLiteral("maxImages"));
    status.wishFollowUp = aiPresentText(followUp, QStringLiteral("question"));
    status.wishRound = int64(followUp, QStringLiteral("round"));
    status.wishMaxMessages = aiFollowUpMaximum(followUp);
    return status;
}

QVariant AiStatus::wishNextAtValue() const
{
    return wishNextAt ? QVariant(*wishNextAt) : QVariant();
}

QVariant AiStatus::wishFollowUpValue() const
{
    return aiOptionalText(wishFollowUp);
}

AiMessage AiMessage::make(QString role, QString text)
{
    // The random id makes two messages with equal role and text compare unequal. It is also what
    // lets AiMessageListModel::remove() find one exact message.
    return {QUuid::createUuid(), std::move(role), std::move(text)};
}

AiChatSummary AiChatSummary::fromRecord(const QVariantMap &record)
{
    // The braces fill the fields in declaration order, so reordering the struct means reordering
    // these values too.
    return {text(record, QStringLiteral("id")), text(record, QStringLiteral("title")), flag(record, QStringLiteral("closed"))};
}

AiReply AiReply::fromAnswer(const QVariantMap &answer)
{
    return {text(answer, QStringLiteral("chatId")), text(answer, QStringLiteral("reply")),
            int64(answer, QStringLiteral("tokens")), int64(answer, QStringLiteral("tokenLimit")),
            flag(answer, QStringLiteral("closed"))};
}

AiChatDetail AiChatDetail::fromAnswer(const QVariantMap &answer, const QString &askedId)
{
    AiChatDetail detail;
    // The asked id steps in only when the answer has no text under "id".
    detail.id = str(answer, QStringLiteral("id")).value_or(askedId);
    detail.closed = flag(answer, QStringLiteral("closed"));
    detail.tokens = int64(answer, QStringLiteral("tokens"));
    detail.tokenLimit = int64(answer, QStringLiteral("tokenLimit"));
    // Messages keep the order of the server's list. If one entry is not a dictionary, records()
    // returns nothing and the chat reads as having no messages.
    for (const QVariantMap &message : records(answer, QStringLiteral("messages")))
        detail.messages.append(AiMessage::make(text(message, QStringLiteral("role")), text(message, QStringLiteral("text"))));
    return detail;
}

AiWishResult AiWishResult::fromAnswer(const QVariantMap &answer)
{
    AiWishResult result;
    result.reply = text(answer, QStringLiteral("reply"));
    // Unlike AiStatus::wishNextAt, a missing time becomes 0 here, because the field is a plain
    // double.
    result.nextAt = decimal(answer, QStringLiteral("nextAt")).value_or(0);
    result.pending = flag(answer, QStringLiteral("pending"));
    result.followUp = aiPresentText(answer, QStringLiteral("followUp"));
    result.round = int64(answer, QStringLiteral("round"));
    // The maximum sits at the top level of this answer, while AiStatus reads it from the nested
    // "followUp" record.
    result.maxMessages = aiFollowUpMaximum(answer);
    return result;
}

QVariant AiWishResult::followUpValue() const
{
    return aiOptionalText(followUp);
}

// Filled by position: most fields are QString, so two swapped lines would still compile and put
// the values in the wrong fields.
AiWishItem AiWishItem::fromRecord(const QVariantMap &record)
{
    // Qualified: the record's own field `text` hides the reader inside its members.
    return {AiReading::text(record, QStringLiteral("id")),      AiReading::text(record, QStringLiteral("category")),
            int64(record, QStringLiteral("score")),             AiReading::text(record, QStringLiteral("summary")),
            AiReading::text(record, QStringLiteral("text")),    int64(record, QStringLiteral("imageCount")),
            AiReading::text(record, QStringLiteral("user"))};
}

#include "moc_AiRecords.cpp"
