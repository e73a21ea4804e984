#pragma once

#include <QString>

// The one text to show for a German/English pair: the German text on a German device; elsewhere
// the string tables' entry keyed by the German text when there is one that differs from its key,
// otherwise the English text. Reads the device language at every call; any thread may call it.
QString featureText(const QString &german, const QString &english);

// The text of a string-table key (a German literal such as "Erneut versuchen", or a key such as
// "vehicle_category_moped") in the device language: the entry of the language's tables, or the key
// itself when they hold none.
QString localizedString(const QString &key);

// As localizedString(), for a key whose text depends on a number: the form the device language uses
// for `count` ("1 view", "2 views"; "1 Aufruf", "2 Aufrufe"). The number itself is not filled in.
QString localizedCount(const QString &key, qint64 count);
