#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <string>
#include <vector>

// The byte strings the LevelDB store orders its field indexes by. A value's key sorts like the value
// itself (DocumentValues::compare) as far as it goes: values that compare equal get the same key, and
// a value that sorts before another never gets a greater key. Keys may tie where values differ (long
// texts are cut, integers beyond 2^53 meet their neighbours, lists and maps keep only their kind), so
// whoever reads an index still compares the documents themselves; the index only says where to look
// and when to stop. Every key is self-delimiting, so a key followed by a document id still sorts by
// the key first, and walked backwards by the key descending, then the id descending.
namespace IndexKeys {

// The key of one field value.
std::string valueKey(const QVariant &value);
// The least key of `value`'s kind and a prefix that every key of that kind begins with.
std::string kindPrefix(const QVariant &value);

// `bytes` with NUL escaped and a terminator: sorts like the bytes, and UTF-8 like its code points.
void appendBytes(std::string &out, const QByteArray &bytes);

// One indexed field of a document: its path (segments) and its value's key.
struct Entry
{
    QStringList field;
    std::string key;
    friend bool operator==(const Entry &, const Entry &) = default;
};

// The indexed fields of a document: every field, and the fields of its maps (not those in lists).
std::vector<Entry> entriesOf(const QVariantMap &data);

} // namespace IndexKeys
