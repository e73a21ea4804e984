/*
 * Turns the actions of a screen into calls of named server functions and reads of stored
 * documents, and publishes the results through change signals. An action packs its arguments into
 * a coroutine lambda and hands it to run(), which takes it only while idle; runOn() awaits it,
 * turns an exception into the error text and clears the busy flag. load() and unblock() are the
 * coroutines that change the lists. The model can be destroyed while a coroutine is suspended, so
 * a QPointer to it is tested after awaiting and before members are touched. The static helpers
 * judge names, times and pictures without using the model's state.
 */
#include "CommunityToolsModel.h"

#include "PartnersError.h"
#include "PartnersDates.h"
#include "engine/SafetyViewModel.h"

#include "Platform.h"
#include "SocialRepository.h"
#include "backend/DocumentDatabase.h"
#include "components/TextLimit.h"
#include "core/Clock.h"
#include "session/AuthRepository.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"
#include "text/Graphemes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// The badges of a "getProfileBadges" answer; entries without text "id", "name" and "imageUrl" are
// skipped, and anything but a list of dictionaries gives none.
QList<ProfileBadge> catalogueOf(const QVariantMap &answer)
{
    QList<ProfileBadge> badges;
    const QVariant list = answer.value(QStringLiteral("badges"));
    if (list.typeId() != QMetaType::QVariantList)
        return badges;
    // Checked in a pass of its own, because one entry that is no dictionary voids the whole
    // answer, while a dictionary lacking a text field only loses its own row: of three
    // dictionaries, one without "name", two badges remain, but a dictionary followed by a number
    // gives none.
    for (const QVariant &entry : list.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
    }
    for (const QVariant &entry : list.toList()) {
        const QVariantMap badge = entry.toMap();
        const std::optional<QString> id = str(badge, QStringLiteral("id"));
        const std::optional<QString> name = str(badge, QStringLiteral("name"));
        const std::optional<QString> imageUrl = str(badge, QStringLiteral("imageUrl"));
        // The kind is set here and not read from the answer, so a differing "kind" sent by the
        // server has no effect.
        if (id && name && imageUrl)
            badges.append({*id, *name, *imageUrl, QStringLiteral("COMMUNITY")});
    }
    return badges;
}

// The "profileBadgeIds" of a rider document; anything but a list of texts gives none.
QSet<QString> awardedOf(const QVariantMap &document)
{
    QSet<QString> ids;
    const QVariant list = document.value(QStringLiteral("profileBadgeIds"));
    if (list.typeId() != QMetaType::QVariantList)
        return ids;
    for (const QVariant &id : list.toList()) {
        if (id.typeId() != QMetaType::QString)
            return {};
        ids.insert(id.toString());
    }
    return ids;
}

// The requests of the screen's actions, built outside the coroutines that send them (g++ 12 rejects
// braced maps of literals inside a coroutine).
QVariantMap displayNameRequest(const QString &draft)
{
    return {{QStringLiteral("displayName"), draft}};
}

QVariantMap assignRequest(const QString &target, const QString &badgeId, bool award)
{
    return {{QStringLiteral("uid"), target}, {QStringLiteral("badgeId"), badgeId}, {QStringLiteral("enabled"), award}};
}

QVariantMap createRequest(const QString &name, const QString &picture)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("imageBase64"), picture}};
}

QString trimmedName(const QString &name)
{
    return name.trimmed();
}

} // namespace

CommunityToolsModel::CommunityToolsModel(QObject *parent) : QObject(parent) {}

QVariantList CommunityToolsModel::blockedRows() const
{
    QVariantList rows;
    for (const BlockedCommunityProfile &row : m_blocked) {
        rows.append(QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("hasUser"), row.user.has_value()},
                                {QStringLiteral("username"), row.user ? row.user->username : QString()}});
    }
    return rows;
}

QVariantList CommunityToolsModel::badgeRows() const
{
    QVariantList rows;
    for (const ProfileBadge &badge : m_badges) {
        rows.append(QVariantMap{{QStringLiteral("id"), badge.id},
                                {QStringLiteral("name"), badge.name},
                                {QStringLiteral("imageUrl"), badge.imageUrl},
                                {QStringLiteral("kind"), badge.kind}});
    }
    return rows;
}

QStringList CommunityToolsModel::awardedIds() const
{
    // A QSet has no dependable order, so the ids are sorted to give the screen the same list for
    // the same set.
    QStringList ids(m_awarded.cbegin(), m_awarded.cend());
    ids.sort();
    return ids;
}

// The parameters are taken by value because the coroutine outlives the call that starts it; a
// reference could dangle after the first suspension.
QCoro::Task<> CommunityToolsModel::load(QString mode, std::optional<QString> target)
{
    Self self(this);
    if (mode == QLatin1String("blocked")) {
        const QSet<QString> found = co_await SocialRepository().getBlockedUids();
        QStringList ids(found.cbegin(), found.cend());
        // Character codes, so the order is the same on every device.
        std::sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseSensitive) < 0;
        });
        QList<BlockedCommunityProfile> rows;
        const AuthRepository riders;
        for (const QString &id : ids) {
            // A rider who is not found still gets a row, with `user` empty, so the block stays
            // visible and can be released by its id.
            std::optional<User> user = co_await riders.getUserById(id);
            rows.append({id, std::move(user)});
        }
        if (!self)
            co_return;
        // Assigned only after the last lookup, so the screen never sees a half-filled list.
        m_blocked = std::move(rows);
        Q_EMIT blockedChanged();
    } else if (mode == QLatin1String("badges")) {
        const QVariantMap answer = co_await SafetyViewModel::call(QStringLiteral("getProfileBadges"), {});
        if (!self)
            co_return;
        m_badges = catalogueOf(answer);
        Q_EMIT badgesChanged();
        // Without a target the awarded ids stay as they were; only the catalogue is replaced. With
        // one, the catalogue has already been published at this point, so a failure further down
        // affects the awarded ids alone.
        if (!target)
            co_return;
        const DocumentPath path(QStringLiteral("users"), *target);
        if (!path.isValid())
            throw PartnersError::malformedAnswer();
        const DocumentSnapshot document = co_await Platform::current().backend().database->getDocument(path);
        if (!self)
            co_return;
        m_awarded = awardedOf(document.data);
        Q_EMIT awardedChanged();
    }
}

void CommunityToolsModel::run(Work work)
{
    // The flag is set before the work starts, so a second action fired from a signal handler or
    // during a suspension ends here. The error of the previous work is cleared only when new work
    // is accepted.
    if (m_busy)
        return;
    setBusy(true);
    setError(std::nullopt);
    // The task is not awaited: a QCoro task starts at once and runs on by itself, so the work runs
    // up to its first suspension before run() returns.
    runOn(Self(this), std::move(work));
}

// Static, and with `work` by value, for lifetime reasons: the lambda's captures live in the
// closure and not in its coroutine frame, so this frame must hold the closure until the work has
// ended. Passing it by reference would leave the captures dangling.
QCoro::Task<> CommunityToolsModel::runOn(Self self, Work work)
{
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The error is set before the flag falls, so a handler of busyChanged already finds the
    // outcome of the work.
    if (failure)
        self->setError(describePartnersFailure(failure));
    self->setBusy(false);
}

QCoro::Task<> CommunityToolsModel::unblock(QString id)
{
    Self self(this);
    // An exception here skips the removal, so the row stays for as long as the server has not
    // confirmed the release.
    co_await SocialRepository().unblockUser(id);
    if (!self)
        co_return;
    const qsizetype removed = m_blocked.removeIf([&id](const BlockedCommunityProfile &row) { return row.id == id; });
    if (removed > 0)
        Q_EMIT blockedChanged();
}

QByteArray CommunityToolsModel::renderBadgePicture(const QByteArray &imageData)
{
    const QImage image = QImage::fromData(imageData);
    if (image.isNull())
        throw PartnersError::unreadablePicture();
    // Stretched, not cropped: the whole picture stays in the badge.
    QImage square(badgePictureSide, badgePictureSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; the transparent ground also keeps see-through parts of
    // the source see-through.
    square.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, badgePictureSide, badgePictureSide), image);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // An encoding failure gives empty bytes and no exception; renderPicture() turns them into "no
    // picture".
    if (!square.save(&buffer, "PNG"))
        return {};
    return png;
}

bool CommunityToolsModel::isValidName(const QString &name)
{
    const int length = Graphemes::count(trimmedName(name));
    return length >= 1 && length <= maxNameLength;
}

// Empty or blank names give no text here although isValidName() rejects them, so an empty result
// does not mean that the name can be saved.
QString CommunityToolsModel::nameLengthProblem(const QString &name)
{
    return Graphemes::count(trimmedName(name)) > maxNameLength ? TextLimit::limitMessage(maxNameLength) : QString();
}

qint64 CommunityToolsModel::nextNameChangeMs(const QVariantMap &user)
{
    // A rider without a recorded change gets 0 + 86,400,000, a moment in January 1970, and may
    // therefore change the name at once. A change recorded at 1,000 gives 86,401,000.
    return optInt64(user, QStringLiteral("displayNameChangedAtEpochMillis")).value_or(0) + nameChangeIntervalMs;
}

bool CommunityToolsModel::nameChangeAllowed(const QVariantMap &user)
{
    return Platform::current().clock().nowMs() >= nextNameChangeMs(user);
}

QString CommunityToolsModel::nextNameChangeText(const QVariantMap &user)
{
    if (nameChangeAllowed(user))
        return {};
    return featureText(QStringLiteral("Wieder änderbar: "), QStringLiteral("Change again: "))
        + PartnersDates::numericDateTime(nextNameChangeMs(user));
}

QString CommunityToolsModel::initialName(const QString &mode, const QVariantMap &user)
{
    // Modes other than "name" get an empty text. Further down, a display name that is stored but
    // empty counts as absent and gives way to the username.
    if (mode != QLatin1String("name") || user.isEmpty())
        return {};
    const QString displayName = str(user, QStringLiteral("displayName")).value_or(QString());
    if (!displayName.isEmpty())
        return displayName;
    return str(user, QStringLiteral("username")).value_or(QString());
}

void CommunityToolsModel::start(const QString &mode, const QString &target)
{
    // An empty target stands for "no target", which lets load() stop after the catalogue.
    const std::optional<QString> targetUid = target.isEmpty() ? std::nullopt : std::optional(target);
    run([self = Self(this), mode, targetUid]() -> QCoro::Task<> {
        if (self)
            co_await self->load(mode, targetUid);
    });
}

void CommunityToolsModel::saveName(const QString &draft)
{
    // The draft goes out as typed, without trimming. The signal is the last use of the model in
    // this work, because the screen may close on it.
    run([self = Self(this), draft]() -> QCoro::Task<> {
        co_await SafetyViewModel::call(QStringLiteral("updateDisplayName"), displayNameRequest(draft));
        if (self)
            Q_EMIT self->nameSaved();
    });
}

void CommunityToolsModel::startUnblock(const QString &id)
{
    run([self = Self(this), id]() -> QCoro::Task<> {
        if (self)
            co_await self->unblock(id);
    });
}

void CommunityToolsModel::toggleBadge(const QString &target, const QString &badgeId)
{
    if (target.isEmpty())
        return;
    // Decided when the work starts, from what the screen shows.
    const bool award = !m_awarded.contains(badgeId);
    // After the server has answered, the lists are read again instead of being changed here, so
    // the screen shows what is stored. The captured `award` keeps its value even if the set
    // changes during the call.
    run([self = Self(this), target, badgeId, award]() -> QCoro::Task<> {
        co_await SafetyViewModel::call(QStringLiteral("assignProfileBadge"), assignRequest(target, badgeId, award));
        if (self)
            co_await self->load(QStringLiteral("badges"), target);
    });
}

void CommunityToolsModel::createBadge(const QString &name)
{
    if (!m_picture)
        return;
    const QString picture = *m_picture;
    run([self = Self(this), name, picture]() -> QCoro::Task<> {
        co_await SafetyViewModel::call(QStringLiteral("createProfileBadge"), createRequest(name, picture));
        if (!self)
            co_return;
        // The picture is dropped only after success, so a failed creation can be tried again with
        // the same one. The reload has no target and leaves the awarded ids alone.
        self->setPicture(std::nullopt);
        Q_EMIT self->badgeCreated();
        co_await self->load(QStringLiteral("badges"), std::nullopt);
    });
}

void CommunityToolsModel::renderPicture(const QUrl &file)
{
    if (file.isEmpty())
        return;
    run([self = Self(this), file]() -> QCoro::Task<> {
        // Stays empty for a file that cannot be opened or an address that is not local;
        // renderBadgePicture() then throws the same error as for bytes that are no image, and the
        // earlier picture is kept.
        QByteArray data;
        if (file.isLocalFile()) {
            QFile picked(file.toLocalFile());
            if (picked.open(QIODevice::ReadOnly))
                data = picked.read(maxPickedBytes);
        }
        const QByteArray png = renderBadgePicture(data);
        if (self)
            self->setPicture(png.isEmpty() ? std::nullopt : std::optional(QString::fromLatin1(png.toBase64())));
        // Nothing is awaited here, so this statement is what makes the lambda a coroutine; an
        // exception above then travels in the task to runOn().
        co_return;
    });
}

// Like the two setters below, it signals only a real change, so bindings are not evaluated again
// for an equal value.
void CommunityToolsModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void CommunityToolsModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void CommunityToolsModel::setPicture(std::optional<QString> picture)
{
    if (m_picture == picture)
        return;
    m_picture = std::move(picture);
    Q_EMIT pictureChanged();
}

#include "moc_CommunityToolsModel.cpp"
