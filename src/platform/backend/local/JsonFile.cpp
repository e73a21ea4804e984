/*
 * Reads and writes files that hold one JSON object, optionally with a trailing SHA-256 line, and
 * checks the members of an object strictly. Both readers go through readObject and end in
 * parseJsonObject; the checksummed writer appends the line that parseChecksummed looks for.
 * StrictJsonObject hands out members by type and records only the first problem in the caller's
 * error text, so a caller can take its keys in a row and test for failure once at the end.
 */
#include "JsonFile.h"

#include "core/PrivateFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

const QByteArray checksumPrefix = QByteArrayLiteral("sha256:");
// Seven characters of prefix, 64 hex digits and the newline make 72 bytes. This must change
// together with checksumLine, or the reader looks for the line in the wrong place.
constexpr qsizetype checksumLineLength = 7 + 64 + 1;

QByteArray checksumLine(QByteArrayView body)
{
    return checksumPrefix + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

// The object that the checksummed `contents` of the file `path` hold (see readChecksummedJsonObject).
std::optional<QJsonObject> parseChecksummed(const QByteArray &contents, const QString &path, QString *error)
{
    // The line counts as the checksum only where the writer puts it: alone, last. A damaged one no
    // longer reads as a checksum, and then not as JSON either.
    const qsizetype lineStart = contents.size() - checksumLineLength;
    // Contents shorter than 72 bytes cannot hold the line; the empty view keeps sliced from being
    // given a negative position.
    const QByteArrayView line = lineStart >= 0 ? QByteArrayView(contents).sliced(lineStart) : QByteArrayView();
    if (lineStart >= 0 && line.startsWith(checksumPrefix) && line.endsWith('\n')
        && (lineStart == 0 || contents.at(lineStart - 1) == '\n')) {
        const QByteArrayView body = QByteArrayView(contents).first(lineStart);
        if (checksumLine(body) != line) {
            *error = QStringLiteral("%1 does not match the checksum written with it").arg(path);
            return std::nullopt;
        }
        return parseJsonObject(body.toByteArray(), path, error);
    }
    return parseJsonObject(contents, path, error);
}

std::optional<QJsonObject> readObject(const QString &path, bool checksummed, QString *error)
{
    QFile file(path);
    // A file that does not exist reads as an empty object, not as an error. One that exists but is
    // empty fails later as invalid JSON.
    if (!file.exists())
        return QJsonObject();
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 cannot be opened: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray contents = file.readAll();
    return checksummed ? parseChecksummed(contents, path, error) : parseJsonObject(contents, path, error);
}

} // namespace

std::optional<QJsonObject> readJsonObject(const QString &path, QString *error)
{
    return readObject(path, false, error);
}

std::optional<QJsonObject> readChecksummedJsonObject(const QString &path, QString *error)
{
    return readObject(path, true, error);
}

std::optional<QJsonObject> parseJsonObject(const QByteArray &contents, const QString &name, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(contents, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1 is not valid JSON: %2").arg(name, parseError.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("%1 does not hold a JSON object").arg(name);
        return std::nullopt;
    }
    return document.object();
}

bool writeJsonObject(const QString &path, const QJsonObject &object, QString *error)
{
    return writePrivateFile(path, QJsonDocument(object).toJson(QJsonDocument::Indented), error);
}

bool writeChecksummedJsonObject(const QString &path, const QJsonObject &object, QString *error)
{
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // Indented JSON ends with a newline, so the checksum starts on a line of its own, as the
    // reader requires.
    return writePrivateFile(path, body + checksumLine(body), error);
}

StrictJsonObject::StrictJsonObject(const QJsonValue &value, QString where, QString *error)
    : m_object(value.toObject()), m_where(std::move(where)), m_error(error)
{
    if (!value.isObject())
        fail(QStringLiteral("is not an object"));
}

QJsonValue StrictJsonObject::take(const QString &key)
{
    if (!ok())
        return {};
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd()) {
        fail(QStringLiteral("\"%1\" is missing").arg(key));
        return {};
    }
    // Only keys that were found are noted here; expectNoOtherKeys compares the object against this
    // list.
    m_taken.append(key);
    return found.value();
}

QString StrictJsonObject::text(const QString &key)
{
    const QJsonValue value = take(key);
    if (ok() && !value.isString())
        fail(QStringLiteral("\"%1\" is not a text").arg(key));
    return ok() ? value.toString() : QString();
}

bool StrictJsonObject::flag(const QString &key)
{
    const QJsonValue value = take(key);
    if (ok() && !value.isBool())
        fail(QStringLiteral("\"%1\" is not true or false").arg(key));
    return ok() && value.toBool();
}

qint64 StrictJsonObject::integer(const QString &key)
{
    constexpr double exact = 9007199254740992.0; // 2^53
    const QJsonValue value = take(key);
    const double number = value.toDouble();
    // A double holds every whole number up to 2^53 exactly, while larger ones may be rounded, so
    // they are refused. A fraction such as 1.5 differs from its truncated value and fails too.
    if (ok() && (!value.isDouble() || number != std::trunc(number) || std::abs(number) > exact))
        fail(QStringLiteral("\"%1\" is not a whole number").arg(key));
    return ok() ? qint64(number) : 0;
}

QByteArray StrictJsonObject::base64(const QString &key)
{
    const QByteArray encoded = text(key).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the result again must give the same text, so only the canonical spelling passes: QQ
    // stands for the byte A, which encodes as QQ==, and is therefore refused.
    if (ok() && (!decoded || decoded.decoded.toBase64() != encoded))
        fail(QStringLiteral("\"%1\" is not base64").arg(key));
    return ok() ? decoded.decoded : QByteArray();
}

// Must be called after the last key was taken, since whatever has not been taken by then counts as
// unknown.
void StrictJsonObject::expectNoOtherKeys()
{
    if (!ok())
        return;
    for (const QString &key : m_object.keys()) {
        if (!m_taken.contains(key)) {
            fail(QStringLiteral("\"%1\" is not a known key").arg(key));
            return;
        }
    }
}

// Later problems are dropped, so the message names the first cause and not what followed from it.
void StrictJsonObject::fail(const QString &problem)
{
    if (ok())
        *m_error = QStringLiteral("%1 %2").arg(m_where, problem);
}
