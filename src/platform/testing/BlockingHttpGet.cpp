/*
 * Sends one GET and blocks in the socket's own wait calls until the answer is whole, the host
 * closes the connection or the time is up. A single deadline covers connecting and reading
 * together. A failed connection or an answer without a complete head gives status 0.
 */
#include "BlockingHttpGet.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

BlockingHttpAnswer blockingHttpGet(const QUrl &url, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(80)));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return {};
    // "Connection: close" asks the host to hang up after the answer, which is what ends a body
    // without a declared length.
    socket.write("GET " + url.path(QUrl::FullyEncoded).toUtf8()
                 + (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded).toUtf8() : QByteArray())
                 + " HTTP/1.1\r\nHost: " + url.authority().toUtf8() + "\r\nConnection: close\r\n\r\n");
    QByteArray received;
    // Whole once the body's declared length is in, or when the host closes the connection.
    const auto whole = [&received] {
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        for (const QByteArray &line : received.left(headEnd).split('\n')) {
            // 15 is the length of "content-length:" and 4 that of the blank line's bytes: with
            // headEnd 100 and a declared length of 20, the answer is whole from 124 bytes on.
            if (line.toLower().startsWith("content-length:"))
                return received.size() - headEnd - 4 >= line.mid(15).trimmed().toLongLong();
        }
        return false;
    };
    while (socket.state() == QAbstractSocket::ConnectedState && !whole() && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            received += socket.readAll();
    }
    // Bytes can still be buffered when the host has closed and the loop has ended.
    received += socket.readAll();
    if (!whole() && socket.state() == QAbstractSocket::ConnectedState)
        return {}; // no whole answer within the time allowed
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    const QList<QByteArray> statusLine = received.left(received.indexOf("\r\n")).split(' ');
    if (headEnd < 0 || statusLine.size() < 2)
        return {};
    return {statusLine.at(1).toInt(), received.mid(headEnd + 4)};
}
