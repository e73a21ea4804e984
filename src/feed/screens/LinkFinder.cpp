#include "LinkFinder.h"

#include "text/WebAddress.h"

#include <QRegularExpression>

namespace {

// A candidate starts at a word boundary that is not part of an address or a mail address; a bare
// domain may not be followed by what would make it one (an "@", or a further label).
const QRegularExpression &candidates()
{
    static const QRegularExpression expression(
        QStringLiteral(R"re((?<![\w@.:/+-])(?:(?<scheme>[a-z][a-z0-9+.-]*)://(?<rest>[^\s<>"]+))re"
                       R"re(|(?<bare>(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z]{2,63}))re"
                       R"re((?![\w@-]|\.[\w-])(?<path>[/?#][^\s<>"]*)?))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// Cuts sentence punctuation and unbalanced closing brackets from the end of `link`.
QString withoutTrailingPunctuation(QString link)
{
    static const QString punctuation = QStringLiteral(".,;:!?'\"");
    static const QString closers = QStringLiteral(")]}");
    static const QString openers = QStringLiteral("([{");
    while (!link.isEmpty()) {
        const QChar last = link.back();
        if (punctuation.contains(last)) {
            link.chop(1);
            continue;
        }
        const qsizetype closer = closers.indexOf(last);
        if (closer >= 0 && link.count(closers.at(closer)) > link.count(openers.at(closer))) {
            link.chop(1);
            continue;
        }
        break;
    }
    return link;
}

} // namespace

QList<FoundLink> findLinks(const QString &text)
{
    QList<FoundLink> links;
    QRegularExpressionMatchIterator matches = candidates().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString link = withoutTrailingPunctuation(match.captured(0));
        std::optional<QUrl> url;
        if (match.hasCaptured(QStringLiteral("scheme"))) {
            const QString scheme = match.captured(QStringLiteral("scheme")).toLower();
            if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
                continue;
            url = webAddress(link);
        } else {
            url = webAddress(QStringLiteral("http://") + link);
        }
        if (url)
            links.append({match.capturedStart(0), link.size(), *url});
    }
    return links;
}

std::optional<QUrl> firstURL(const QString &text)
{
    const QList<FoundLink> links = findLinks(text);
    if (links.isEmpty())
        return std::nullopt;
    return links.first().url;
}
