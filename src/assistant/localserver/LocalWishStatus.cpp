/*
 * Answers with a single document read whether a rider may still send a suggestion this week. The
 * fields start out as for a rider who has sent none; if the week's document exists, "available"
 * turns false and the next week's start is added, plus the follow-up question while one is open.
 * Nothing is written here.
 */
#include "LocalWishStatus.h"

#include "LocalWishStore.h"
#include "WishAssessment.h"
#include "WishCalendar.h"

#include "backend/DocumentDatabase.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

namespace {

QVariantMap openWishStatus()
{
    return {{QStringLiteral("available"), true},
            {QStringLiteral("minChars"), LocalWish::minChars},
            {QStringLiteral("maxChars"), LocalWish::maxChars},
            {QStringLiteral("maxImages"), LocalWish::maxImages}};
}

QVariantMap openQuestion(const QVariantMap &wish)
{
    return {{QStringLiteral("question"), str(wish, QStringLiteral("followUp")).value_or(QString())},
            {QStringLiteral("round"), int64(wish, QStringLiteral("round"))},
            {QStringLiteral("maxMessages"), WishAssessment::maxFollowUps}};
}

} // namespace

QCoro::Task<QVariantMap> localWishStatus(DocumentDatabase *database, Clock *clock, QString uid)
{
    // Read once, so that the document's week and "nextAt" agree even if the week turns while the
    // read is awaited.
    const qint64 now = clock->nowMs();
    QVariantMap fields = openWishStatus();
    const DocumentSnapshot wish = co_await database->getDocument(LocalWishStore::wishPath(uid, now));
    if (!wish.exists)
        co_return fields;
    fields.insert(QStringLiteral("available"), false);
    fields.insert(QStringLiteral("nextAt"), double(WishCalendar::nextWeekStartMs(now)));
    // A stored question counts as open only in the state FOLLOW_UP, and an empty one is left out
    // of the answer.
    if (str(wish.data, QStringLiteral("state")) == QStringLiteral("FOLLOW_UP")
        && !str(wish.data, QStringLiteral("followUp")).value_or(QString()).isEmpty())
        fields.insert(QStringLiteral("followUp"), openQuestion(wish.data));
    co_return fields;
}
