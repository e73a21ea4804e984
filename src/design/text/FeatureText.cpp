#include "FeatureText.h"

#include "StringTables.h"

#include "Platform.h"
#include "device/DeviceLocale.h"

#include <algorithm>
#include <limits>

QString featureText(const QString &german, const QString &english)
{
    const QString language = Platform::current().locale().languageCode();
    if (language == QLatin1String("de"))
        return german;
    const QString found = StringTables::lookup(StringTables::tableLanguage(language), german).value_or(german);
    // An entry that repeats its key says nothing beyond the German text, so it falls to English.
    return found != german ? found : english;
}

QString localizedString(const QString &key)
{
    const QString language = Platform::current().locale().languageCode();
    return StringTables::lookup(StringTables::tableLanguage(language), key).value_or(key);
}

QString localizedCount(const QString &key, qint64 count)
{
    const QString language = Platform::current().locale().languageCode();
    // Counts beyond the tables' range take the form of the largest they know, which is plural in
    // every language the tables have.
    const int chosenBy = int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
    return StringTables::lookup(StringTables::tableLanguage(language), key, chosenBy).value_or(key);
}
