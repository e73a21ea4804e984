#pragma once

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

class Clock;
class DocumentDatabase;

// The weekly suggestion's part of the embedded backend's "aiStatus" answer for the rider `uid`: the
// dictionary the answer carries under "wish", read from the rider's suggestion of this calendar week
// (LocalWishStore.h): "available" (none sent yet this week), "nextAt" (the next week's start, once
// this week's is sent), "minChars", "maxChars", "maxImages" and, while the server has a question
// open, "followUp" ("question", "round", "maxMessages"). The database and the clock must outlive
// the call.
QCoro::Task<QVariantMap> localWishStatus(DocumentDatabase *database, Clock *clock, QString uid);

// The limits of a suggestion that the embedded backend announces and enforces.
namespace LocalWish {
inline constexpr int minChars = 60;
inline constexpr int maxChars = 1500;
inline constexpr int maxImages = 2;
} // namespace LocalWish
