/*
 * Turns a bio into styled text by alternating escaped plain stretches with links, and opens a
 * tapped link after checking its address again.
 */
#include "ProfileBioText.h"

#include "LinkFinder.h"

#include "Platform.h"
#include "device/UrlOpener.h"

#include <QUrl>

namespace {

// Escaped for a styled text; line breaks stay line breaks.
QString escaped(const QString &text)
{
    // Escaping comes first; the other way round, the inserted <br> would itself be escaped and
    // shown as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

void ProfileBioText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

QString ProfileBioText::markupOf(const QString &text)
{
    QString markup;
    // End of the last link handled. A link at 4 of length 10 takes characters 0 to 3 as plain text
    // and moves this to 14. The links must come in text order without overlapping.
    qsizetype done = 0;
    for (const FoundLink &link : findLinks(text)) {
        markup += escaped(text.mid(done, link.start - done));
        markup += QStringLiteral("<a href=\"") + link.url.toString(QUrl::FullyEncoded).toHtmlEscaped() + QStringLiteral("\">")
                  + escaped(text.mid(link.start, link.length)) + QStringLiteral("</a>");
        done = link.start + link.length;
    }
    markup += escaped(text.mid(done));
    return markup;
}

bool ProfileBioText::open(const QString &link) const
{
    const QUrl url(link, QUrl::StrictMode);
    // QUrl lowercases the scheme, so "HTTPS" passes too. The opener is asked only once scheme and
    // host have passed.
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    return web && !url.host().isEmpty() && Platform::current().urlOpener().open(url);
}

#include "moc_ProfileBioText.cpp"
