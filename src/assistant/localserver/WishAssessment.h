#pragma once

#include <QString>

// How the embedded backend reads a weekly suggestion. It has no language model, so it follows fixed
// rules and says nothing it did not do:
// - it asks back while the suggestion and the rider's answers together hold fewer than
//   `finalDetail` characters, at most `maxFollowUps` times, with fixed questions for more detail;
// - then it answers finally: thanks, and the suggestion waits for a moderator's review;
// - for the review list it sorts the suggestion by keywords (BUG, QUESTION or IDEA), scores how
//   much detail it gives (not how good it is) and takes its first sentence as the summary.
// Questions and answers are in German when the rider wrote German, else in English.
namespace WishAssessment {

inline constexpr int finalDetail = 200;
inline constexpr int maxFollowUps = 3;

// Whether another follow-up question comes, after `asked` questions for `detail` characters.
bool asksBack(int detail, int asked);
// The question of round `round` (0 for the first).
QString followUpQuestion(int round, bool german);
// The final answer's text.
QString finalReply(bool german);
// Whether the rider wrote German: more common German words (and letters) than English ones.
bool looksGerman(const QString &text);
// "BUG" for a report of something broken, "QUESTION" for a question, otherwise "IDEA".
QString category(const QString &text);
// 1 to 10: one point, one more for each started 150 characters of detail up to seven, one for each
// screenshot up to two.
int detailScore(int detail, int imageCount);
// The first sentence (or line) of `text`, at most 140 characters, cut with "…".
QString summary(const QString &text);

} // namespace WishAssessment
