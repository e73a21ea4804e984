#include "UserRecordAccess.h"

#include "AccessBasics.h"
#include "OwnPictures.h"

#include "session/AuthRepository.h"

#include "backend/FileStorage.h"
#include "device/Settings.h"
#include "text/DictionaryReaders.h"

namespace accessrules {

namespace {

const QString emailField = QStringLiteral("email");
const QString avatarField = QStringLiteral("avatarUrl");
const QString bannerField = QStringLiteral("bannerUrl");

const QSet<QString> ownProfileFields{QStringLiteral("bio"),
                                     avatarField,
                                     bannerField,
                                     QStringLiteral("vehicleCategories"),
                                     QStringLiteral("followListVisibility"),
                                     QStringLiteral("chatRequestsPrivacy")};
// Moved only by follow batches, whose arithmetic the follow graph's rules check.
const QSet<QString> followCounters{QStringLiteral("followerCount"), QStringLiteral("followingCount")};
const QSet<QString> adminFields{QStringLiteral("isVerified"), QStringLiteral("isBanned")};
// What only the rider (and the server) needs: no profile screen shows it of another rider.
const QSet<QString> ownerOnlyFields{emailField, QStringLiteral("birthDateEpochDay"), QStringLiteral("ageMode"),
                                   QStringLiteral("language"), QStringLiteral("fcmToken")};

// The session raises an administrator address's record to "ADMIN" and sets any other "ADMIN" back to
// "MEMBER"; nothing else moves a role but the server functions.
bool roleChangeAllowed(const AccessRequest &request, const Settings &settings)
{
    const QString email = request.caller->email.toLower();
    const QStringList admins = settings.textList(AuthRepository::adminEmailsSettingKey).value_or(QStringList());
    bool adminAddress = false;
    for (const QString &address : admins)
        adminAddress = adminAddress || (!email.isEmpty() && address.trimmed().toLower() == email);
    const std::optional<QString> role = str(request.data, QStringLiteral("role"));
    if (role == QStringLiteral("ADMIN"))
        return adminAddress && request.caller->emailVerified;
    if (role == QStringLiteral("MEMBER"))
        return !adminAddress && str(request.stored, QStringLiteral("role")) == QStringLiteral("ADMIN");
    return false;
}

bool isOwnRecord(const AccessRequest &request)
{
    return request.signedIn() && request.capture(QStringLiteral("uid")) == request.callerUid();
}

// Every screen that shows a rider fetches their picture (the chats and groups among them), and the
// profile their banner: each is the one the rider uploaded to their own place in the file store, or
// none. A sign-up through an identity provider may start with that provider's picture, which only
// the server writes.
bool picksOwnPictures(const AccessRequest &request, const FileStorage &files)
{
    const QString own = QStringLiteral("users/%1/").arg(request.callerUid());
    return setsPictureOf(request, avatarField, files, own + QStringLiteral("avatar.jpg"))
        && setsPictureOf(request, bannerField, files, own + QStringLiteral("banner.jpg"));
}

// The fields of other riders' records that `request`'s caller is not shown.
QSet<QString> hiddenFrom(const AccessRequest &request)
{
    QSet<QString> hidden = ownerOnlyFields;
    if (isAdmin(request))
        hidden.remove(emailField);
    return hidden;
}

} // namespace

AccessCheck userUpdate(const Settings &settings, const FileStorage &files)
{
    return [settings = &settings, files = &files](const AccessRequest &request) {
        if (!request.signedIn() || !request.exists)
            return false;
        for (const QString &counter : followCounters) {
            if (request.reachesInto(counter))
                return false;
        }
        QSet<QString> allowed = followCounters;
        const bool own = isOwnRecord(request);
        if (own)
            allowed.unite(ownProfileFields);
        if (isAdmin(request))
            allowed.unite(adminFields);
        // Nobody bans themself: the administrator would lock the only holder of the console out.
        if (own)
            allowed.remove(QStringLiteral("isBanned"));
        if (own && request.changedFields.contains(QStringLiteral("role")) && roleChangeAllowed(request, *settings))
            allowed.insert(QStringLiteral("role"));
        return changesOnly(request, allowed) && picksOwnPictures(request, *files);
    };
}

bool readsUserRecords(const AccessRequest &request)
{
    if (!request.signedIn())
        return false;
    if (!request.query)
        return true;
    return !queryUsesFields(*request.query, hiddenFrom(request));
}

AccessView userRecordView(const FileStorage &files)
{
    return [files = &files](const AccessRequest &request) {
        QVariantMap shown = request.stored;
        withoutForeignPicture(shown, bannerField, *files,
                              QStringLiteral("users/%1/banner.jpg").arg(request.capture(QStringLiteral("uid"))));
        if (!isOwnRecord(request)) {
            for (const QString &field : hiddenFrom(request))
                shown.remove(field);
        }
        return shown;
    };
}

QSet<QString> userRecordViewFields()
{
    return {bannerField};
}

} // namespace accessrules
