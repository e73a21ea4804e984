#include "FeedItemAccess.h"

#include "AccessBasics.h"
#include "OwnPictures.h"

#include "session/User.h"

#include "backend/local/WrittenTime.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

namespace accessrules {

namespace {

using WriteKind = WriteBatch::Write::Kind;

const QString commentCountField = QStringLiteral("commentCount");
const QString viewCountField = QStringLiteral("viewCount");
const QString authorAvatarField = QStringLiteral("authorAvatarUrl");
const QString imageField = QStringLiteral("imageUrl");

// The composer's fields of a new post; everything else (report counts, moderation, spotlight) is
// the server's.
const QSet<QString> composerPostFields{QStringLiteral("authorUid"),
                                       QStringLiteral("authorUsername"),
                                       authorAvatarField,
                                       QStringLiteral("authorIsVerified"),
                                       QStringLiteral("vehicleCategory"),
                                       QStringLiteral("type"),
                                       QStringLiteral("text"),
                                       imageField,
                                       QStringLiteral("likeCount"),
                                       QStringLiteral("commentCount"),
                                       QStringLiteral("likedUids"),
                                       QStringLiteral("createdAtEpochMillis"),
                                       QStringLiteral("isHiddenByModerator"),
                                       QStringLiteral("isSpotlight")};

bool isWholeNumber(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}

bool removes(WriteKind kind)
{
    return kind == WriteKind::Delete || kind == WriteKind::DeleteExisting;
}

// What the batch adds up to on `field` of the document at `path`, and in how many writes; none when
// one of them gives the field anything but an increment of one either way (larger steps could wrap
// the sum around).
struct CounterSteps
{
    qint64 total = 0;
    int writes = 0;
};

std::optional<CounterSteps> counterStepsOf(const QList<WriteBatch::Write> &batch, const QString &path,
                                           const QString &field)
{
    CounterSteps steps;
    const QString nested = field + u'.';
    for (const WriteBatch::Write &write : batch) {
        if (removes(write.kind) || write.path.toString() != path)
            continue;
        for (auto it = write.data.cbegin(); it != write.data.cend(); ++it) {
            if (it.key().startsWith(nested))
                return std::nullopt;
            if (it.key() != field)
                continue;
            const std::optional<qint64> step = incrementOf(it.value());
            if (!step || (*step != 1 && *step != -1))
                return std::nullopt;
            steps.total += *step;
            ++steps.writes;
        }
    }
    return steps;
}

// Comments the batch adds to the item at `path`, less those it removes, each counted once however
// often the batch names it (the comment rows let a batch add only new and remove only stored ones).
qint64 commentsAddedBy(const QList<WriteBatch::Write> &batch, const QString &path)
{
    const QString prefix = path + QStringLiteral("/comments/");
    QSet<QString> added;
    QSet<QString> removed;
    for (const WriteBatch::Write &write : batch) {
        const QString written = write.path.toString();
        if (!written.startsWith(prefix) || written.indexOf(u'/', prefix.size()) >= 0)
            continue;
        (removes(write.kind) ? removed : added).insert(written);
    }
    return qint64(added.size()) - qint64(removed.size());
}

bool countsCommentsOfBatch(const AccessRequest &request)
{
    if (!request.changedFields.contains(commentCountField))
        return true;
    const std::optional<CounterSteps> steps = counterStepsOf(request.batch, request.path, commentCountField);
    return steps && steps->total == commentsAddedBy(request.batch, request.path);
}

// One view of a short per batch; repeated single counts are how the feed counts views.
bool countsOneView(const AccessRequest &request)
{
    const std::optional<CounterSteps> steps = counterStepsOf(request.batch, request.path, viewCountField);
    return steps && steps->writes == 1 && steps->total == 1;
}

bool isZeroOrAbsent(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    return !value.isValid() || (isWholeNumber(value) && value.toLongLong() == 0);
}

bool isUnsetOrAbsent(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    return !value.isValid() || value == QVariant(false);
}

// The author's picture is the backend's copy of the author's record, never the writer's own word: the
// address every reader's image cache fetches.
bool showsRecordPicture(const QVariantMap &data, const User &author)
{
    const QVariant avatar = data.value(authorAvatarField);
    return author.avatarUrl ? str(data, authorAvatarField) == author.avatarUrl
                            : (avatar.isNull() || avatar.typeId() == QMetaType::Nullptr);
}

bool carriesCallerAsAuthor(const QVariantMap &data, const User &caller)
{
    return str(data, QStringLiteral("authorUid")) == caller.uid
        && str(data, QStringLiteral("authorUsername")) == caller.username && showsRecordPicture(data, caller)
        && data.value(QStringLiteral("authorIsVerified"), false) == QVariant(caller.isVerified);
}

// The changed author's picture is the one in the author's record as it is now: the app copies a new
// picture into the rider's items once the record holds it.
bool copiesRecordPicture(const AccessRequest &request)
{
    if (!request.changedFields.contains(authorAvatarField))
        return true;
    return !request.reachesInto(authorAvatarField)
        && showsRecordPicture(request.data, User::fromDocument(request.callerUid(), request.callerRecord));
}

QString postPicturePath(const AccessRequest &request)
{
    return QStringLiteral("posts/%1/image.jpg").arg(request.capture(QStringLiteral("postId")));
}

} // namespace

AccessCheck newPostOfCaller(const Clock &clock, const FileStorage &files)
{
    return [clock = &clock, files = &files](const AccessRequest &request) {
        if (!request.signedIn())
            return false;
        const User caller = User::fromDocument(request.callerUid(), request.callerRecord);
        const QVariantMap &data = request.data;
        const QStringList keys = data.keys();
        const bool composerFieldsOnly = QSet<QString>(keys.cbegin(), keys.cend()).subtract(composerPostFields).isEmpty();
        return composerFieldsOnly && carriesCallerAsAuthor(data, caller)
            && writtentime::isNearNow(data.value(QStringLiteral("createdAtEpochMillis")), clock->nowMs())
            && isZeroOrAbsent(data, QStringLiteral("likeCount")) && isZeroOrAbsent(data, commentCountField)
            && data.value(QStringLiteral("likedUids"), QVariantList()).toList().isEmpty()
            && isUnsetOrAbsent(data, QStringLiteral("isHiddenByModerator"))
            && isUnsetOrAbsent(data, QStringLiteral("isSpotlight"))
            && setsPictureOf(request, imageField, *files, postPicturePath(request));
    };
}

AccessCheck feedItemUpdate(bool isPost, const FileStorage &files)
{
    return [isPost, files = &files](const AccessRequest &request) {
        if (!request.signedIn() || !request.exists)
            return false;
        QSet<QString> allowed{commentCountField};
        if (isAuthor(request)) {
            if (copiesRecordPicture(request))
                allowed.insert(authorAvatarField);
            if (isPost && setsPictureOf(request, imageField, *files, postPicturePath(request)))
                allowed.insert(imageField);
        }
        if (isAdmin(request))
            allowed.insert(QStringLiteral("authorIsVerified"));
        if (!isPost && request.changedFields.contains(viewCountField) && countsOneView(request))
            allowed.insert(viewCountField);
        return changesOnly(request, allowed) && countsCommentsOfBatch(request);
    };
}

QVariantMap withRecordPicture(const AccessRequest &request)
{
    QVariantMap shown = request.stored;
    const std::optional<QString> recordPicture = str(request.namedRecord, QStringLiteral("avatarUrl"));
    if (recordPicture)
        shown.insert(authorAvatarField, *recordPicture);
    else if (shown.contains(authorAvatarField))
        shown.insert(authorAvatarField, QVariant::fromValue(nullptr));
    return shown;
}

QSet<QString> recordPictureFields()
{
    return {authorAvatarField};
}

AccessView feedItemView(bool isPost, const FileStorage &files)
{
    return [isPost, files = &files](const AccessRequest &request) {
        QVariantMap shown = withRecordPicture(request);
        if (isPost)
            withoutForeignPicture(shown, imageField, *files, postPicturePath(request));
        return shown;
    };
}

QSet<QString> feedItemViewFields(bool isPost)
{
    QSet<QString> fields = recordPictureFields();
    if (isPost)
        fields.insert(imageField);
    return fields;
}

} // namespace accessrules
