#include "DeviceLocale.h"

#include <algorithm>

QString DeviceLocale::languageCode() const
{
    // The language is the identifier's first part, in either spelling ("de-AT", "de_AT") and with
    // POSIX suffixes ("de_AT.UTF-8", "de@euro"). Only two to eight letters make a language code, so
    // the POSIX "C" locale names none, and neither does an identifier that begins with a separator.
    const QString identifier = this->identifier();
    qsizetype end = 0;
    while (end < identifier.size() && !QStringView(u"-_.@").contains(identifier.at(end)))
        ++end;
    const QString language = identifier.left(end).toLower();
    const bool lettersOnly = std::all_of(language.begin(), language.end(),
                                         [](QChar ch) { return ch >= u'a' && ch <= u'z'; });
    if (language.size() < 2 || language.size() > 8 || !lettersOnly)
        return {};
    return language;
}

#include "moc_DeviceLocale.cpp"
