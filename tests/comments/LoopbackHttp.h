#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// A bare web server on the loopback interface for tests that need exact answers: a length announced
// or not, a status, a redirect, or no answer at all. It records the request target of every request
// ("/path?query") and answers with whatever `answer` returns for it (empty: it never answers), then
// closes the connection.
class LoopbackHttp : public QObject
{
    Q_OBJECT

public:
    explicit LoopbackHttp(std::function<QByteArray(const QByteArray &target)> answer);

    QUrl origin() const;
    const QList<QByteArray> &targets() const { return m_targets; }
    void clearTargets() { m_targets.clear(); }

    static QByteArray ok(const QByteArray &body, bool announceLength, const QByteArray &type = "application/json");
    static QByteArray status(int code);
    static QByteArray redirect(const QByteArray &location);

private:
    QTcpServer m_server;
    std::function<QByteArray(const QByteArray &)> m_answer;
    QList<QByteArray> m_targets;
};
