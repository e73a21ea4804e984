#pragma once

#include "backend/database/DocumentPath.h"

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

class DocumentDatabase;

// The weekly suggestions the embedded backend keeps: one document per rider and calendar week in
// "aiWishes", with the id "{uid}_{week}" (so that creating it claims the week):
//   uid, username, week, german (the rider wrote German), text, questions and answers (the
//   follow-up exchange, in order), followUp (the open question; empty for none), state
//   ("FOLLOW_UP", "PENDING" for a moderator's review, "APPROVED", "REJECTED"), imageCount (the
//   screenshots were read, never stored), category, score, summary, createdAtMs, nextAtMs,
//   decidedBy and decidedAtMs. The text is deleted 90 days after it was sent.
namespace LocalWishStore {

inline const QString collection = QStringLiteral("aiWishes");
inline constexpr int minChars = 60;
inline constexpr int maxChars = 1500;
inline constexpr int maxImages = 2;
inline constexpr qint64 keepTextMs = 90LL * 86'400'000;

// The rider's suggestion of the week that holds `nowMs`.
DocumentPath wishPath(const QString &uid, qint64 nowMs);

// The weekly suggestion's part of the assistant status ("wish" of "aiStatus") for `uid` at `nowMs`:
// "available" (no suggestion sent this week), "nextAt" (the next week's start, only once this
// week's is used), "minChars", "maxChars", "maxImages", and "followUp" with "question", "round" and
// "maxMessages" while a question is open.
QCoro::Task<QVariantMap> statusFields(DocumentDatabase *database, QString uid, qint64 nowMs);

} // namespace LocalWishStore
