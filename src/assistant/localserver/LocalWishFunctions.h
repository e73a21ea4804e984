#pragma once

class Clock;
class DocumentDatabase;
class LocalFunctions;
class RuledDocumentDatabase;

// Registers the weekly suggestion's server functions on the embedded backend (the store and its
// fields: LocalWishStore.h; how a suggestion is read without a language model: WishAssessment.h):
//   "aiWishSubmit"        the caller's suggestion of this calendar week ("followUp" false: 60 to
//                         1500 characters, at most 2 screenshots as base64 JPEG, refused with
//                         "TOO_SHORT" or, once the week's is sent, "WEEK_USED" and the next week's
//                         start) or the answer to its open follow-up question ("followUp" true).
//                         Answers "reply", "nextAt", "pending", "followUp", "round", "maxMessages".
//   "aiWishReviewList"    the suggestions waiting for review, oldest first (moderators and the
//                         administrator): "items" with id, category, score, summary, text (with the
//                         follow-up exchange), imageCount and user.
//   "aiWishReviewDecide"  approves or rejects one waiting suggestion ("id", "approve"), once.
// The database and the clock must outlive the handlers.
void registerLocalWishFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock);

// Keeps the app's own database access out of the suggestions: only the server functions read and
// write them.
void registerLocalWishRules(RuledDocumentDatabase &rules);
