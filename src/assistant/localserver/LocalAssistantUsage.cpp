#include "LocalAssistantUsage.h"

#include "backend/DocumentDatabase.h"
#include "text/DictionaryReaders.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace {

DocumentPath usagePath(const QString &uid)
{
    return DocumentPath(QStringLiteral("aiUsage"), uid);
}

} // namespace

LocalAssistantUsage LocalAssistantUsage::read(const QVariantMap &stored, qint64 nowMs, const LocalAssistantLimits &limits)
{
    LocalAssistantUsage usage;
    usage.day = dayOf(nowMs);
    if (str(stored, QStringLiteral("day")) == usage.day)
        usage.messagesToday = int(std::clamp<qint64>(int64(stored, QStringLiteral("messagesToday")), 0, limits.messagesPerDay));
    const QVariant times = stored.value(QStringLiteral("imageTimes"));
    if (times.typeId() == QMetaType::QVariantList) {
        for (const QVariant &time : times.toList()) {
            const qint64 at = time.toLongLong();
            const bool whole = time.typeId() == QMetaType::LongLong || time.typeId() == QMetaType::Int;
            if (whole && at > nowMs - limits.imageWindowMs && at <= nowMs)
                usage.imageTimes.append(at);
        }
    }
    std::sort(usage.imageTimes.begin(), usage.imageTimes.end());
    return usage;
}

QVariantMap LocalAssistantUsage::asData() const
{
    QVariantList times;
    for (qint64 at : imageTimes)
        times.append(at);
    return {{QStringLiteral("day"), day}, {QStringLiteral("messagesToday"), messagesToday}, {QStringLiteral("imageTimes"), times}};
}

int LocalAssistantUsage::messagesLeft(const LocalAssistantLimits &limits) const
{
    return std::max(0, limits.messagesPerDay - messagesToday);
}

int LocalAssistantUsage::imagesLeft(const LocalAssistantLimits &limits) const
{
    return std::max(0, limits.imagesPerWindow - int(imageTimes.size()));
}

qint64 LocalAssistantUsage::imagesResetAt(const LocalAssistantLimits &limits) const
{
    return imageTimes.isEmpty() ? 0 : imageTimes.first() + limits.imageWindowMs;
}

QString LocalAssistantUsage::dayOf(qint64 nowMs)
{
    return QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).date().toString(Qt::ISODate);
}

QCoro::Task<LocalAssistantUsage> loadLocalAssistantUsage(DocumentDatabase *database, QString uid, qint64 nowMs,
                                                         LocalAssistantLimits limits)
{
    const DocumentSnapshot stored = co_await database->getDocument(usagePath(uid));
    co_return LocalAssistantUsage::read(stored.data, nowMs, limits);
}

QCoro::Task<> storeLocalAssistantUsage(DocumentDatabase *database, QString uid, LocalAssistantUsage usage)
{
    co_await database->set(usagePath(uid), usage.asData());
}
