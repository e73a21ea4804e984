#pragma once

#include "backend/local/AccessTable.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class FileStorage;

// The picture addresses that documents carry, which every screen showing the document fetches. An
// address outside the file store would tell whoever runs it when and how often each rider looks, and
// the address of another rider's file would pass that picture off as the writer's own: so a picture
// field holds the store's address of the one file it belongs to, or none.
namespace accessrules {

// Whether `address` is the text the file store gives for its object at `path`: the store's scheme,
// host, object path and token, with no user info, port, fragment or further query.
bool isStoreAddressOf(const FileStorage &files, const QVariant &address, const QString &path);

// Whether the write leaves `field` as it is, or sets it whole to null or to the store's address of
// `path` holding a file that the writer uploaded.
bool setsPictureOf(const AccessRequest &request, const QString &field, const FileStorage &files, const QString &path);

// Leaves `field` out of `shown` when it holds anything but null or the store's address of `path`:
// what was stored before writes were held to that still reaches no reader's image cache.
void withoutForeignPicture(QVariantMap &shown, const QString &field, const FileStorage &files, const QString &path);

} // namespace accessrules
