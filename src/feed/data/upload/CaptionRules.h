#pragma once

#include <QString>
#include <QStringList>

// The rules a short video's caption must meet before anything is reserved, and the tags read from
// it. The checks look at the caption trimmed of white space and line breaks; what is sent and stored
// is the caption as the rider wrote it.
namespace CaptionRules {

inline constexpr int maxCaptionLength = 80; // as the reader counts characters
inline constexpr int maxHashtags = 3;       // occurrences, repeats included

// Throws FeedDomainError "QuillMereUpload" 1 (empty), 2 (too long) or 3 (too many tags);
// otherwise returns the caption's distinct tags, lower-cased and in ascending order.
QStringList checkedHashtags(const QString &caption);

// Every "#" followed by letters, digits or underscores of any script, as written.
QStringList hashtagOccurrences(const QString &text);

} // namespace CaptionRules
