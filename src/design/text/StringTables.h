#pragma once

#include <QString>

#include <optional>

// The app's string tables: Qt Linguist files compiled into the resources under ":/i18n/" as
// "<table>_<language>.qm", every message in the context "Quillmere". Any module may add tables of
// its own; all tables of a language are consulted, in the order of their file names. The German
// ("de") tables give the German texts of keys that are not German text themselves
// ("vehicle_category_moped"); the English ("en") tables serve every other device language.
namespace StringTables {

inline constexpr char context[] = "Quillmere";

// The language whose tables a device with `languageCode` reads: "de" for German, "en" otherwise.
QString tableLanguage(const QString &languageCode);

// The entry for `key` in the tables of `tableLanguage`, or none when no table holds one. An entry
// with a form per number ("1 view", "2 views") gives the form the language uses for `count`; other
// entries ignore it. The tables are loaded on first use and never change afterwards; any thread may
// ask.
std::optional<QString> lookup(const QString &tableLanguage, const QString &key, int count = -1);

} // namespace StringTables
