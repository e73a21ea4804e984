#include "OwnPictures.h"

#include "backend/FileStorage.h"

#include <QUrl>
#include <QUrlQuery>

namespace accessrules {

namespace {

bool isNone(const QVariant &value)
{
    return value.typeId() == QMetaType::Nullptr;
}

} // namespace

bool isStoreAddressOf(const FileStorage &files, const QVariant &address, const QString &path)
{
    if (address.typeId() != QMetaType::QString)
        return false;
    const QUrl url(address.toString(), QUrl::StrictMode);
    // The store finds its object by scheme, host, path and token alone; a fetch would still send the
    // rest (a name and password, another port) wherever it leads.
    if (!url.isValid() || url.authority(QUrl::FullyEncoded) != url.host(QUrl::FullyEncoded) || url.hasFragment()
        || QUrlQuery(url).queryItems().size() != 1)
        return false;
    return files.localPath(url) == path;
}

bool setsPictureOf(const AccessRequest &request, const QString &field, const FileStorage &files, const QString &path)
{
    if (!request.changedFields.contains(field))
        return true;
    if (request.reachesInto(field))
        return false;
    const QVariant address = request.data.value(field);
    // A file stays under its path when its document goes (a moderator's removal before files went
    // with it, a clean-up step that failed): only its uploader's own upload is the writer's picture.
    // Files stored before uploaders were recorded name none, so no write takes them up again;
    // documents that already show them keep them.
    return isNone(address)
        || (isStoreAddressOf(files, address, path) && files.uploaderOf(path) == request.callerUid()
            && request.signedIn());
}

void withoutForeignPicture(QVariantMap &shown, const QString &field, const FileStorage &files, const QString &path)
{
    const auto found = shown.constFind(field);
    if (found != shown.cend() && !isNone(*found) && !isStoreAddressOf(files, *found, path))
        shown.remove(field);
}

} // namespace accessrules
