#pragma once

#include <QString>
#include <QVariantMap>

// The document a content link points at, as read from the database. The feed turns it into its own
// item (a short video or a post); the shell stays free of the feed's records.
struct LinkedContent
{
    enum class Kind { ShortVideo, Post };

    Kind kind = Kind::Post;
    // The document's identifier in "shorts" or "posts".
    QString id;
    // The document's fields.
    QVariantMap data;
};
