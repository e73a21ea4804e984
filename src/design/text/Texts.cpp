/*
 * Passes each call on to the free function of the same name; the leading :: keeps a method from
 * calling itself.
 */
#include "Texts.h"

#include "FeatureText.h"

QString Texts::featureText(const QString &german, const QString &english) const
{
    return ::featureText(german, english);
}

QString Texts::localizedString(const QString &key) const
{
    return ::localizedString(key);
}

QString Texts::localizedCount(const QString &key, qint64 count) const
{
    return ::localizedCount(key, count);
}

#include "moc_Texts.cpp"
