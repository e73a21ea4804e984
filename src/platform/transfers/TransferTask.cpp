/*
 * Looks up and sets a request's headers and turns the request into JSON and back. toJson() and
 * fromJson() must agree on keys and types. Headers are saved as an array of [name, value] pairs,
 * which keeps their order and repeated names, as a JSON object would not.
 */
#include "TransferTask.h"

#include <QJsonArray>

void TransferRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Removing before appending moves a replaced header to the end of the list, in its new
    // spelling.
    headers.removeIf([&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

std::optional<QByteArray> TransferRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QJsonObject TransferRequest::toJson() const
{
    QJsonArray list;
    for (const auto &[key, value] : headers)
        list.append(QJsonArray{QString::fromLatin1(key), QString::fromLatin1(value)});
    return {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
            {QStringLiteral("method"), QString::fromLatin1(method)},
            {QStringLiteral("headers"), list},
            {QStringLiteral("timeoutMs"), double(timeoutMs)}};
}

std::optional<TransferRequest> TransferRequest::fromJson(const QJsonObject &object)
{
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue method = object.value(QStringLiteral("method"));
    const QJsonValue headers = object.value(QStringLiteral("headers"));
    const QJsonValue timeout = object.value(QStringLiteral("timeoutMs"));
    if (!url.isString() || !method.isString() || !headers.isArray() || !timeout.isDouble())
        return std::nullopt;
    TransferRequest request;
    request.url = QUrl(url.toString(), QUrl::StrictMode);
    request.method = method.toString().toLatin1();
    request.timeoutMs = qint64(timeout.toDouble());
    if (!request.url.isValid() || request.method.isEmpty() || request.timeoutMs < 0)
        return std::nullopt;
    // One malformed pair refuses the whole request, so it is never sent with a header missing.
    // Latin-1 maps each byte to one character, so header bytes come back unchanged.
    for (const QJsonValue &entry : headers.toArray()) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isString())
            return std::nullopt;
        request.headers.append({pair.at(0).toString().toLatin1(), pair.at(1).toString().toLatin1()});
    }
    return request;
}
