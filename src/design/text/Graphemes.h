#pragma once

#include <QString>

// Characters as a reader counts them (grapheme clusters): "é" typed as e + accent is one.
namespace Graphemes {

int count(const QString &text);
// The first `n` characters of `text` as a reader counts them; all of it when it is shorter.
QString left(const QString &text, int n);
// Where the character before `position` (a unit index into `text`) begins: what Backspace takes
// is [previousBoundary, position). 0 at the start.
int previousBoundary(const QString &text, int position);
// Where the character from `position` on ends: what Delete takes is [position, nextBoundary). The
// text's length at its end.
int nextBoundary(const QString &text, int position);

} // namespace Graphemes
