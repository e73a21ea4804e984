#include "LocalWishStore.h"

#include "WishAssessment.h"
#include "WishCalendar.h"

#include "backend/DocumentDatabase.h"
#include "text/DictionaryReaders.h"

namespace {

QVariantMap openWishFields()
{
    return {{QStringLiteral("available"), true},
            {QStringLiteral("minChars"), LocalWishStore::minChars},
            {QStringLiteral("maxChars"), LocalWishStore::maxChars},
            {QStringLiteral("maxImages"), LocalWishStore::maxImages}};
}

QVariantMap openQuestion(const QVariantMap &wish)
{
    return {{QStringLiteral("question"), str(wish, QStringLiteral("followUp")).value_or(QString())},
            {QStringLiteral("round"), int64(wish, QStringLiteral("round"))},
            {QStringLiteral("maxMessages"), WishAssessment::maxFollowUps}};
}

} // namespace

namespace LocalWishStore {

DocumentPath wishPath(const QString &uid, qint64 nowMs)
{
    return CollectionPath(collection).document(uid + QLatin1Char('_') + WishCalendar::weekKey(nowMs));
}

QCoro::Task<QVariantMap> statusFields(DocumentDatabase *database, QString uid, qint64 nowMs)
{
    QVariantMap fields = openWishFields();
    const DocumentSnapshot wish = co_await database->getDocument(wishPath(uid, nowMs));
    if (!wish.exists)
        co_return fields;
    fields.insert(QStringLiteral("available"), false);
    fields.insert(QStringLiteral("nextAt"), double(WishCalendar::nextWeekStartMs(nowMs)));
    if (str(wish.data, QStringLiteral("state")) == QStringLiteral("FOLLOW_UP")
        && !str(wish.data, QStringLiteral("followUp")).value_or(QString()).isEmpty())
        fields.insert(QStringLiteral("followUp"), openQuestion(wish.data));
    co_return fields;
}

} // namespace LocalWishStore
