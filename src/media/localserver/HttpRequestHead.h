#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <utility>

// The request line and header fields of one HTTP/1.1 request, read before its body.
struct HttpRequestHead
{
    QByteArray method;
    QByteArray target; // the path and query, as sent
    bool http10 = false;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first field named `name` (in any case), its value trimmed; empty when there is none.
    QByteArray value(QByteArrayView name) const;
    bool has(QByteArrayView name) const;

    // The lines of a head without the blank line that ends it; none when they are no request head
    // (folded fields, a target that is no path, a version other than 1.0 or 1.1).
    static std::optional<HttpRequestHead> parse(QByteArrayView lines);
};
