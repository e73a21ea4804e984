#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Small JSON documents of the local backend, written so that a crash leaves the old or the new
// file, never half of one.

// The object stored at `path`: an empty object when the file does not exist, none (with `error`
// set) when it cannot be read or is no JSON object.
std::optional<QJsonObject> readJsonObject(const QString &path, QString *error);
// The object that `contents` (the bytes of the file `name`) hold; none, with `error` set, when they
// are no JSON object.
std::optional<QJsonObject> parseJsonObject(const QByteArray &contents, const QString &name, QString *error);
// Replaces the file at `path`, creating its folder; false (with `error` set) when it failed. The file,
// its temporary twin and a folder it makes are readable by their owner alone (see PrivateFiles.h).
bool writeJsonObject(const QString &path, const QJsonObject &object, QString *error);

// The same for files whose every byte matters (password hashes, e-mail addresses, file names,
// tokens), where a changed byte can still read as valid JSON: the JSON text is followed by one line
// "sha256:<64 lowercase hex digits>\n", the SHA-256 of the text before it, written with it in one
// atomic replacement. Reading fails (with `error` set) when the line does not match the text. A file
// without the line (written before files carried it) is read as it is; the next write adds it.
std::optional<QJsonObject> readChecksummedJsonObject(const QString &path, QString *error);
bool writeChecksummedJsonObject(const QString &path, const QJsonObject &object, QString *error);


// Reads one JSON object strictly: every key asked for must be there with the right type, and no key
// may be left over. A damaged byte in a key name or a value then fails the whole file instead of
// quietly turning into a default (no accounts, an enabled account, no password). The first problem
// is written to `error` (naming `where`); later reads return empty values.
class StrictJsonObject
{
public:
    StrictJsonObject(const QJsonValue &value, QString where, QString *error);

    bool ok() const { return m_error->isEmpty(); }
    bool has(const QString &key) const { return m_object.contains(key); }

    QJsonValue take(const QString &key);
    QString text(const QString &key);
    bool flag(const QString &key);
    // A whole number that a double holds exactly (within 2^53), so the value read is the one written.
    qint64 integer(const QString &key);
    // Canonical base64, so that the bytes read are the ones written.
    QByteArray base64(const QString &key);
    // Fails when the object holds a key that nothing took.
    void expectNoOtherKeys();
    void fail(const QString &problem);

private:
    QJsonObject m_object;
    QString m_where;
    QString *m_error;
    QStringList m_taken;
};
