#include "LocalWishStatus.h"

namespace {

QVariantMap openWishStatus()
{
    return {{QStringLiteral("available"), true},
            {QStringLiteral("minChars"), LocalWish::minChars},
            {QStringLiteral("maxChars"), LocalWish::maxChars},
            {QStringLiteral("maxImages"), LocalWish::maxImages}};
}

} // namespace

QCoro::Task<QVariantMap> localWishStatus(DocumentDatabase *database, Clock *clock, QString uid)
{
    // Every rider may suggest something until the weekly rounds keep their own records.
    Q_UNUSED(database);
    Q_UNUSED(clock);
    Q_UNUSED(uid);
    co_return openWishStatus();
}
