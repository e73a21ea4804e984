#include "UsernameRules.h"

#include <QRegularExpression>

QString normalizeUsername(const QString &typed)
{
    return typed.normalized(QString::NormalizationForm_KC).trimmed();
}

QString usernameLowerForm(const QString &normalized)
{
    // QString::toLower applies the Unicode default mapping and never a locale's special rules.
    return normalized.toLower();
}

bool hasUsernameForm(const QString &normalized)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}\\p{N}_.]{3,24}$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(normalized).hasMatch();
}
