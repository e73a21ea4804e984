#include "Graphemes.h"

#include <QTextBoundaryFinder>

#include <unicode/ubrk.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Qt 6.4's own boundaries part a flag after an emoji ("🛵🇩🇪" holds three characters there), so a
// count or a cut at a limit could leave half a flag. ICU's character boundaries follow the current
// rules for flags, keycaps, skin tones and joined emoji wherever they stand.
struct IteratorClose
{
    void operator()(UBreakIterator *iterator) const { ubrk_close(iterator); }
};
using CharacterIterator = std::unique_ptr<UBreakIterator, IteratorClose>;

// One iterator per thread, made once: texts are counted on every keystroke.
UBreakIterator *characterIterator()
{
    thread_local const CharacterIterator iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        CharacterIterator made(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
        return U_SUCCESS(status) ? std::move(made) : CharacterIterator();
    }();
    return iterator.get();
}

// The end of each character of `text` in turn, until `visit` returns false.
template<typename Visit>
void forEachCharacterEnd(const QString &text, Visit visit)
{
    UBreakIterator *iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    if (iterator && text.size() <= std::numeric_limits<int32_t>::max()) {
        ubrk_setText(iterator, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
        if (U_SUCCESS(status)) {
            ubrk_first(iterator);
            int32_t end = ubrk_next(iterator);
            while (end != UBRK_DONE && visit(qsizetype(end)))
                end = ubrk_next(iterator);
            // The iterator must not keep pointing into a text that may go away.
            ubrk_setText(iterator, nullptr, 0, &status);
            return;
        }
    }
    // Without ICU's data, Qt's boundaries are the best there are.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = finder.toNextBoundary();
    while (end > 0 && visit(end))
        end = finder.toNextBoundary();
}

} // namespace

namespace Graphemes {

int count(const QString &text)
{
    int seen = 0;
    forEachCharacterEnd(text, [&seen](qsizetype) {
        ++seen;
        return true;
    });
    return seen;
}

QString left(const QString &text, int n)
{
    if (n <= 0)
        return {};
    int seen = 0;
    qsizetype cut = text.size();
    forEachCharacterEnd(text, [&](qsizetype end) {
        if (++seen < n)
            return true;
        cut = end;
        return false;
    });
    return text.left(cut);
}

int previousBoundary(const QString &text, int position)
{
    position = int(std::clamp<qsizetype>(position, 0, text.size()));
    int start = 0;
    forEachCharacterEnd(text, [&](qsizetype end) {
        if (end >= position)
            return false;
        start = int(end);
        return true;
    });
    return start;
}

int nextBoundary(const QString &text, int position)
{
    position = int(std::clamp<qsizetype>(position, 0, text.size()));
    int found = int(text.size());
    forEachCharacterEnd(text, [&](qsizetype end) {
        if (end <= position)
            return true;
        found = int(end);
        return false;
    });
    return found;
}

} // namespace Graphemes
