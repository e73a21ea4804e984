/*
 * Works out a name label's two lines and its marks from two layers: the values the caller sets,
 * and live values read from a user document, which win wherever they are present. The getters
 * compute their answer on each call, so a change only has to emit displayChanged().
 * attachListener() empties the live layer and apply() refills it from each snapshot. Only the
 * green mark depends on time: restartGreenTimer() must run after a change of its end or of the
 * active state, since it alone moves m_badgeNow on after construction.
 */
#include "UsernameLabelModel.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "text/DictionaryReaders.h"

#include <algorithm>

namespace {

// None for a text that is empty after trimming white space and line breaks, else the untrimmed text.
std::optional<QString> nilIfBlank(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

UsernameLabelModel::UsernameLabelModel(QObject *parent) : QObject(parent)
{
    // Left at 0, this would make showsGreen() true for any positive end, even one long past, until
    // the timer first reads the clock.
    m_badgeNow = double(Platform::current().clock().nowMs());
}

UsernameLabelModel::~UsernameLabelModel() = default;

void UsernameLabelModel::classBegin()
{
    // The flag starts as true, so a model made in C++ without these parser calls attaches as soon
    // as it gets a uid.
    m_complete = false;
}

void UsernameLabelModel::componentComplete()
{
    m_complete = true;
    attachListener();
    restartGreenTimer();
}

void UsernameLabelModel::setUsername(const QString &value)
{
    if (m_username == value)
        return;
    m_username = value;
    inputChanged();
}

void UsernameLabelModel::setIsVerified(bool value)
{
    if (m_isVerified == value)
        return;
    m_isVerified = value;
    inputChanged();
}

void UsernameLabelModel::setPrefix(const QString &value)
{
    if (m_prefix == value)
        return;
    m_prefix = value;
    inputChanged();
}

void UsernameLabelModel::setUid(const QString &value)
{
    if (m_uid == value)
        return;
    m_uid = value;
    inputChanged();
    // Runs after the new uid is stored. It also drops the previous user's live values, so the
    // label shows the caller's values until the new document answers.
    attachListener();
}

void UsernameLabelModel::setDisplayName(const QString &value)
{
    if (m_displayName == value)
        return;
    m_displayName = value;
    inputChanged();
}

void UsernameLabelModel::setShowHandle(bool value)
{
    if (m_showHandle == value)
        return;
    m_showHandle = value;
    inputChanged();
}

void UsernameLabelModel::setGreenBadgeUntilEpochMillis(qint64 value)
{
    if (m_greenBadgeUntil == value)
        return;
    m_greenBadgeUntil = value;
    inputChanged();
    restartGreenTimer();
}

void UsernameLabelModel::setActive(bool value)
{
    if (m_active == value)
        return;
    m_active = value;
    Q_EMIT activeChanged();
    if (m_active) {
        attachListener();
    } else {
        detachListener();
    }
    // Forgetting the timed end makes restartGreenTimer() read the clock again on return to the
    // screen, even if the end is still the same.
    m_timedGreenEnd = -1;
    restartGreenTimer();
}

void UsernameLabelModel::inputChanged()
{
    Q_EMIT inputsChanged();
    Q_EMIT displayChanged();
}

std::optional<QString> UsernameLabelModel::handle() const
{
    if (!m_showHandle)
        return std::nullopt;
    // apply() stores no live handle for a blank username, so the caller's username takes its place
    // here.
    return nilIfBlank(m_liveHandle.value_or(m_username));
}

double UsernameLabelModel::greenEnd() const
{
    // Once a snapshot has set a live end it wins, even when it is earlier than the caller's.
    return m_greenUntil.value_or(double(m_greenBadgeUntil));
}

QString UsernameLabelModel::nameText() const
{
    if (m_liveName)
        return *m_liveName;
    if (const auto name = nilIfBlank(m_displayName))
        return *name;
    if (m_showHandle)
        return m_liveHandle.value_or(m_username);
    // The prefix is used in this last case only: "@" and "ann" give "@ann".
    return m_prefix + m_username;
}

QString UsernameLabelModel::handleText() const
{
    return showsHandleLine() ? *handle() : QString();
}

bool UsernameLabelModel::showsHandleLine() const
{
    const auto shown = handle();
    if (!shown)
        return false;
    QString name = *shown;
    if (m_liveName)
        name = *m_liveName;
    else if (const auto given = nilIfBlank(m_displayName))
        name = *given;
    // Without a live or given name the name is the handle itself, so no second line appears. "Ann"
    // over "ann" hides it too; "Ann Lee" over "ann" shows it.
    return name.compare(*shown, Qt::CaseInsensitive) != 0;
}

bool UsernameLabelModel::showsVerified() const
{
    return m_liveVerified.value_or(m_isVerified);
}

bool UsernameLabelModel::showsGreen() const
{
    // Compares with the stored time, not the clock, so the answer changes only together with a
    // signal. At the end itself the mark is already gone.
    return m_badgeNow < greenEnd();
}

void UsernameLabelModel::detachListener()
{
    if (!m_listener.isActive())
        return;
    // The live values stay, so an inactive label keeps its last text; attachListener() clears them
    // on return.
    m_listener.remove();
    Q_EMIT listeningChanged();
}

void UsernameLabelModel::attachListener()
{
    if (!m_complete)
        return;
    const bool wasListening = m_listener.isActive();
    m_listener.remove();
    if (m_liveName || m_liveHandle || m_liveVerified || m_greenUntil) {
        m_liveName.reset();
        m_liveHandle.reset();
        m_liveVerified.reset();
        m_greenUntil.reset();
        Q_EMIT displayChanged();
        restartGreenTimer();
    }
    // A uid that cannot name a document never reaches the backend, as without a uid.
    if (m_active && isValidPathId(m_uid)) {
        m_listener = Platform::current().backend().database->addSnapshotListener(
            DocumentPath(QStringLiteral("users"), m_uid),
            [this](const DocumentSnapshot &snapshot, const std::optional<BackendError> &error) {
                // After an error the last live values stay.
                if (!error)
                    apply(snapshot);
            });
    }
    // Swapping one listener for another leaves `listening` true and emits nothing.
    if (wasListening != m_listener.isActive())
        Q_EMIT listeningChanged();
}

void UsernameLabelModel::apply(const DocumentSnapshot &snapshot)
{
    const QVariantMap &data = snapshot.data;
    const std::optional<QString> displayName = str(data, QStringLiteral("displayName"));
    const std::optional<QString> username = str(data, QStringLiteral("username"));

    if (displayName && nilIfBlank(*displayName))
        m_liveName = *displayName;
    else
        m_liveName = username; // taken unchanged, even when blank
    m_liveHandle = username ? nilIfBlank(*username) : std::nullopt;

    const QVariant verified = data.value(QStringLiteral("isVerified"));
    // Set by every snapshot, so a missing document or a value that is not a bool turns off the
    // caller's verified mark.
    m_liveVerified = snapshot.exists && verified.typeId() == QMetaType::Bool && verified.toBool();
    m_greenUntil = double(int64(data, QStringLiteral("greenBadgeUntilEpochMillis")));

    Q_EMIT displayChanged();
    restartGreenTimer();
}

void UsernameLabelModel::restartGreenTimer()
{
    if (!m_complete)
        return;
    const double end = greenEnd();
    if (!m_active) {
        m_greenTimer.stop();
        return;
    }
    // Keyed by the end: a snapshot that repeats the end leaves the running wait alone.
    if (end == m_timedGreenEnd && m_greenTimer.isHeld())
        return;
    m_timedGreenEnd = end;
    m_greenTimer.stop();

    // Taken before m_badgeNow moves, to notice a mark that ran out through the passing of time
    // alone.
    const bool wasShown = showsGreen();
    m_badgeNow = double(Platform::current().clock().nowMs());
    if (wasShown != showsGreen())
        Q_EMIT displayChanged();
    if (end <= m_badgeNow)
        return;
    // An end 2.5 days ahead is reached in waits of 24, 24 and 12 hours. The minimum is taken
    // before the cast, so a huge end cannot overflow qint64.
    const qint64 wait = qint64(std::min(end - m_badgeNow, double(maxGreenWaitMs)));
    m_greenTimer = Platform::current().clock().schedule(wait, [this] {
        // The end is unchanged after a partial wait; without this reset the next call could take
        // it for one still being timed and schedule nothing more.
        m_timedGreenEnd = -1;
        restartGreenTimer();
    });
}

#include "moc_UsernameLabelModel.cpp"
