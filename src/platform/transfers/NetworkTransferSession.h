#pragma once

#include "BackgroundTransferSession.h"

#include <QHash>
#include <QPointer>

class HttpFileUpload;

// The background session of the desktop build: each transfer is one HTTP request on a connection
// of its own (HttpFileUpload). A transfer runs while the app runs; one cut off by the app's end is
// sent again, whole, at the next start, and one older than the resource time-out fails instead.
// Redirects are not followed, so the file goes only where the request says.
class NetworkTransferSession final : public BackgroundTransferSession
{
    Q_OBJECT

public:
    static constexpr qint64 resourceTimeoutMs = 86'400'000;

    NetworkTransferSession(QString identifier, const QString &folder, Clock &clock, QObject *parent = nullptr);
    // Leaves running transfers saved for the next start rather than failing them.
    ~NetworkTransferSession() override;

protected:
    void send(const TransferTask &task) override;

private:
    QHash<qint64, QPointer<HttpFileUpload>> m_uploads;
};
