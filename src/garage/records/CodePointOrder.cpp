#include "CodePointOrder.h"

#include <QList>

#include <algorithm>

bool codePointLess(const QString &left, const QString &right)
{
    // UTF-16 units order characters above the surrogate range wrongly; code points never do.
    const QList<uint> a = left.toUcs4();
    const QList<uint> b = right.toUcs4();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}
