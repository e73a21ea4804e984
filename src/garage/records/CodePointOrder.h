#pragma once

#include <QString>

// Plain text order by Unicode code points, the same on every machine and in every locale (no
// collation, upper case before lower case).
bool codePointLess(const QString &left, const QString &right);
