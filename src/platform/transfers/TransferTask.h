#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// An HTTP request that a background transfer sends with a file as its body: everything needed to
// send it again after the app was restarted.
struct TransferRequest
{
    QUrl url;
    QByteArray method;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // No byte moving for this long fails the transfer.
    qint64 timeoutMs = 60'000;

    // Replaces every earlier value of `name` (compared without case).
    void setHeader(const QByteArray &name, const QByteArray &value);
    // The value of `name` (compared without case); none when it is not set.
    std::optional<QByteArray> header(const QByteArray &name) const;

    QJsonObject toJson() const;
    // None when the object is not a request this layer wrote.
    static std::optional<TransferRequest> fromJson(const QJsonObject &object);

    bool operator==(const TransferRequest &) const = default;
};

// How a transfer ended: with the host's HTTP status, or with a transport error and no answer.
struct TransferResult
{
    // 0 when no answer arrived.
    int httpStatus = 0;
    // Set when the transfer failed on the way (connection, time-out, file); then there is no status.
    std::optional<QString> error;

    static TransferResult answered(int status) { return {status, std::nullopt}; }
    static TransferResult failed(QString message) { return {0, std::move(message)}; }
};

// One upload of the background session, as its table keeps it.
struct TransferTask
{
    qint64 id = 0;
    TransferRequest request;
    QString filePath;
    // The owner's own text, kept with the task and handed back with every event of it.
    QString description;
    qint64 createdAtMs = 0;
};
