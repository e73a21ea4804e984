#pragma once

#include "data/records/Comment.h"
#include "data/records/FeedItem.h"

#include "session/User.h"
#include "testing/TestPlatform.h"

#include <QString>
#include <QVariantMap>

// Riders and feed documents on a test platform's local backend.
namespace feedfixtures {

// Creates an e-mail account, signs it in and returns its uid.
QString signIn(TestPlatform &platform, const QString &email = QStringLiteral("rider@example.com"));
// A rider record as the session would publish it.
User rider(const QString &uid, UserRole role = UserRole::member, const QString &username = QStringLiteral("ria"));

ShortVideo video(const QString &id, qint64 createdAt, const QString &authorUid = QStringLiteral("author"));
Post post(const QString &id, qint64 createdAt, const QString &authorUid = QStringLiteral("author"));

// Stores the records as their documents.
void store(TestPlatform &platform, const ShortVideo &video);
void store(TestPlatform &platform, const Post &post);
void storeComment(TestPlatform &platform, const FeedItem &item, const QString &id, qint64 createdAt,
                  QVariantMap extra = {});
// The stored fields of `path`; empty when there is no document.
QVariantMap stored(TestPlatform &platform, const QString &path);
bool exists(TestPlatform &platform, const QString &path);

// The ids of the items, in order.
QStringList idsOf(const QList<FeedItem> &items);

} // namespace feedfixtures
