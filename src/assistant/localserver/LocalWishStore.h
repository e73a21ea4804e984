#pragma once

#include "backend/database/DocumentPath.h"

#include <QString>

// The weekly suggestions the embedded backend keeps: one document per rider and calendar week in
// "aiWishes", with the id "{uid}_{week}" (so that creating it claims the week):
//   uid, username, week, german (the rider wrote German), text, questions and answers (the
//   follow-up exchange, in order), followUp (the open question; empty for none), round (the open
//   question's), state ("FOLLOW_UP", "PENDING" for a moderator's review, "APPROVED", "REJECTED"),
//   imageCount (the screenshots were read, never stored), category, score, summary, createdAtMs,
//   nextAtMs, decidedBy and decidedAtMs. The text is deleted 90 days after it was sent.
namespace LocalWishStore {

inline const QString collection = QStringLiteral("aiWishes");
inline constexpr qint64 keepTextMs = 90LL * 86'400'000;

// The rider's suggestion of the week that holds `nowMs`.
DocumentPath wishPath(const QString &uid, qint64 nowMs);

} // namespace LocalWishStore
