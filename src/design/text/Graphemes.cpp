#include "Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

int count(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1)
        ++seen;
    return seen;
}

QString left(const QString &text, int n)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < n && finder.toNextBoundary() != -1)
        ++seen;
    return seen < n ? text : text.left(finder.position());
}

} // namespace Graphemes
