#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The first web link of a rider's text, for the link card under a post. Qt has no link detector, so
// this is the grammar the app recognises:
// - an absolute address whose scheme is "http" or "https" in any case ("HTTPS://example.com/a");
// - a bare domain of labels and a top-level name of at least two letters ("example.com/route"),
//   which is taken as "http://" followed by the text;
// - sentence punctuation after a link (".", ",", ";", ":", "!", "?", quotes, and closing brackets
//   without an opening one inside the link) is not part of it;
// - e-mail addresses, addresses of other schemes ("ftp://", "mailto:") and the parts inside them
//   are no web links; an address with user information ("https://a@b.example") is refused, because
//   what stands before the "@" can pose as the site;
// Links are tried in the order they stand in the text; the first that qualifies is returned.
std::optional<QUrl> firstURL(const QString &text);

// One web link of a text: where it stands (UTF-16 positions of `text`) and its address.
struct FoundLink
{
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;

    bool operator==(const FoundLink &) const = default;
};

// Every web link of `text` by the rules above, in the order they stand.
QList<FoundLink> findLinks(const QString &text);
