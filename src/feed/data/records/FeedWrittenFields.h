#pragma once

#include "text/WrittenFields.h"

// The fields riders write into the feed's records, each with its kind and bound, beside the records
// that read them (Post, ShortVideo, Comment).

// The most characters a comment's text holds, as a reader counts them.
inline constexpr int commentTextLimit = 2000;
// The most characters of the name a reply answers: a username's longest form.
inline constexpr int answeredNameLimit = 24;

// A post: the composer's new post, and the counters and pictures the rules let riders change; the
// report count is the server's.
const WrittenFields &postWrittenFields();
// A published short: the counters of views and comments, and the author's tick and picture; the
// upload functions write the rest.
const WrittenFields &shortVideoWrittenFields();
// A comment: what the app writes, and the sticker a sticker comment's function adds (the rules
// refuse it from riders). The edit and moderation fields are the server's.
const WrittenFields &commentWrittenFields();
