/*
 * Checks a video title and reads its hashtags. The tests run in the order empty, too long, too
 * many tags, and the first one that fails decides the error.
 */
#include "CaptionRules.h"

#include "FeedRepositoryError.h"
#include "text/Graphemes.h"

#include <QRegularExpression>

#include <algorithm>

namespace CaptionRules {

QStringList hashtagOccurrences(const QString &text)
{
    // Compiled once and reused by later calls.
    static const QRegularExpression tag(QStringLiteral("#[\\p{L}\\p{N}_]+"));
    QStringList tags;
    for (auto match = tag.globalMatch(text); match.hasNext();)
        tags.append(match.next().captured());
    return tags;
}

QStringList checkedHashtags(const QString &caption)
{
    const QString trimmed = caption.trimmed();
    if (trimmed.isEmpty())
        throw FeedDomainError(FeedErrorDomain::upload, 1, QStringLiteral("Bitte gib einen Videotitel ein."));
    if (Graphemes::count(trimmed) > maxCaptionLength)
        throw FeedDomainError(FeedErrorDomain::upload, 2,
                              QStringLiteral("Der Videotitel darf höchstens 80 Zeichen haben."));
    // Repeats count towards the limit because they are removed only afterwards. "#Go #go #GO
    // #ride" has four and fails, while "#Ride #go #Go" passes and gives "#go", "#ride".
    const QStringList occurrences = hashtagOccurrences(trimmed);
    if (occurrences.size() > maxHashtags)
        throw FeedDomainError(FeedErrorDomain::upload, 3, QStringLiteral("Verwende höchstens drei Hashtags."));
    QStringList tags;
    for (const QString &occurrence : occurrences)
        tags.append(occurrence.toLower());
    tags.removeDuplicates();
    std::sort(tags.begin(), tags.end());
    return tags;
}

} // namespace CaptionRules
