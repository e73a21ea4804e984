/*
 * Turns a pending edit into compact JSON and back. encode() writes the fields as they are; the
 * checking is done in decode(), first of the JSON and its version, then of the number types, then
 * of the values. A record that fails a check comes back as none, not as a half-filled edit.
 */
#include "PendingEdit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>

namespace {

// decode() accepts this number alone, so raising it drops the records written before.
constexpr int recordVersion = 1;
// The only movie an edit is of: the draft movie ("video.mov" beside the record).
const QString draftMovieName = QStringLiteral("video.mov");

bool isFiniteNumber(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

} // namespace

namespace PendingEditFile {

QByteArray encode(const PendingEdit &edit)
{
    const QJsonObject record{{QStringLiteral("version"), recordVersion},
                             {QStringLiteral("id"), edit.id},
                             {QStringLiteral("source"), edit.source},
                             {QStringLiteral("start"), edit.start},
                             {QStringLiteral("end"), edit.end},
                             {QStringLiteral("speed"), edit.speed},
                             {QStringLiteral("filter"), edit.filter}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

std::optional<PendingEdit> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject record = document.object();
    // A later version may mean something else by the same fields.
    if (record.value(QStringLiteral("version")).toInt() != recordVersion)
        return std::nullopt;
    for (const char *number : {"start", "end", "speed"}) {
        if (!isFiniteNumber(record.value(QLatin1String(number))))
            return std::nullopt;
    }
    PendingEdit edit;
    // QUuid::fromString() also takes the form in braces, 38 characters long, so the check below
    // compares the length as well.
    edit.id = record.value(QStringLiteral("id")).toString();
    // A missing or non-text field reads as an empty string, which the check below refuses for id,
    // source and filter alike.
    edit.source = record.value(QStringLiteral("source")).toString();
    edit.start = record.value(QStringLiteral("start")).toDouble();
    edit.end = record.value(QStringLiteral("end")).toDouble();
    edit.speed = record.value(QStringLiteral("speed")).toDouble();
    edit.filter = record.value(QStringLiteral("filter")).toString();
    // The id names a file: only a UUID's own characters may reach a path.
    if (QUuid::fromString(edit.id).isNull() || edit.id.size() != 36 || edit.source != draftMovieName
        || edit.start < 0 || edit.end <= edit.start || edit.speed <= 0 || edit.filter.isEmpty())
        return std::nullopt;
    return edit;
}

} // namespace PendingEditFile
