/*
 * Builds the document path from rider and week, so every moment of one week leads to the same
 * document.
 */
#include "LocalWishStore.h"

#include "WishCalendar.h"

namespace LocalWishStore {

DocumentPath wishPath(const QString &uid, qint64 nowMs)
{
    return CollectionPath(collection).document(uid + QLatin1Char('_') + WishCalendar::weekKey(nowMs));
}

} // namespace LocalWishStore
