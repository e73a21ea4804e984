#pragma once

#include <QString>

// Characters as a reader counts them (grapheme clusters): "é" typed as e + accent is one.
namespace Graphemes {

int count(const QString &text);
// The first `n` characters of `text` as a reader counts them; all of it when it is shorter.
QString left(const QString &text, int n);

} // namespace Graphemes
