/*
 * Keeps the server's list, the open story, the busy flag and the error text, and runs the calls
 * that change them. Each public operation starts a static coroutine that holds the store by a
 * QPointer and checks it again after a wait before touching members. Publishing, deleting and
 * reporting set the busy flag before their first wait and clear it as their last step. Views learn
 * of changes through the signals, and expiry is judged whenever the live stories are asked for.
 */
#include "StoryStore.h"

#include "images/JpegDownscale.h"
#include "pickers/PickedPhoto.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "core/Clock.h"
#include "text/FeatureText.h"

#include <exception>
#include <utility>

namespace {

QString publishFailedText()
{
    return featureText(
        QStringLiteral("Story konnte nicht veröffentlicht werden. Prüfe die Verbindung und dein Tageslimit (10)."),
        QStringLiteral("Could not publish story. Check your connection and daily limit (10)."));
}

// The picked file as the JPEG that may be sent, loaded and encoded off the main thread; none when
// it cannot be read, is no picture or is still too long once downscaled.
QCoro::Task<std::optional<QByteArray>> storyJpeg(QUrl picked)
{
    std::function<std::optional<QByteArray>(const QImage &)> scale = [](const QImage &photo) {
        return downscaledJPEG(photo, JpegDownscale{StoryStore::maxLongSide, StoryStore::jpegQuality});
    };
    std::optional<QByteArray> jpeg;
    try {
        jpeg = co_await PhotoPicker::current().load(std::move(picked), PhotoLimits{}, std::move(scale));
    } catch (const PickedPhotoError &) {
        co_return std::nullopt;
    }
    // The limit applies to the encoded result: exactly 4194304 bytes still pass, one more does
    // not.
    if (!jpeg || jpeg->size() > StoryStore::maxJpegBytes)
        co_return std::nullopt;
    co_return jpeg;
}

// Whether `call` ended without an error; what went wrong never reaches the rider in detail.
QCoro::Task<bool> succeeds(QCoro::Task<> call)
{
    bool ok = true;
    try {
        co_await std::move(call);
    } catch (...) {
        ok = false;
    }
    co_return ok;
}

} // namespace

StoryStore::StoryStore(QObject *parent) : QObject(parent) {}

StoryStore::~StoryStore()
{
    // Reloads still waiting hold a copy of this token and drop their answer.
    m_lifetime.cancel();
}

void StoryStore::setStories(QList<RideStory> stories)
{
    m_stories = std::move(stories);
    // Sent for an equal list as well; the tile model does its own comparison.
    Q_EMIT storiesChanged();
}

QList<RideStory> StoryStore::liveStories() const
{
    // Read once, so one moment decides for the whole list.
    const double now = double(Platform::current().clock().nowMs());
    QList<RideStory> live;
    for (const RideStory &story : m_stories) {
        if (story.isLive(now))
            live.append(story);
    }
    return live;
}

void StoryStore::setSelected(std::optional<RideStory> story)
{
    // Compares every field, not just the id, so a story whose reported flag changed counts as a
    // new selection.
    if (story == m_selected)
        return;
    m_selected = std::move(story);
    Q_EMIT selectedChanged();
}

void StoryStore::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT errorChanged();
}

void StoryStore::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void StoryStore::setError(QString text)
{
    m_error = std::move(text);
    Q_EMIT errorChanged();
}

QCoro::Task<> StoryStore::refresh(CancellationToken token)
{
    // The coroutine gets a QPointer instead of `this`, because the store may be destroyed while it
    // waits.
    return runRefresh(Self(this), std::move(token));
}

QCoro::Task<> StoryStore::publish(QUrl picked)
{
    return runPublish(Self(this), std::move(picked));
}

QCoro::Task<> StoryStore::remove(RideStory story)
{
    return runRemove(Self(this), std::move(story));
}

QCoro::Task<> StoryStore::report(RideStory story, QString reason)
{
    return runReport(Self(this), std::move(story), std::move(reason));
}

void StoryStore::advance(int step)
{
    if (!m_selected)
        return;
    const QList<RideStory> live = liveStories();
    qsizetype position = -1;
    for (qsizetype i = 0; i < live.size(); ++i) {
        if (live[i].id == m_selected->id) {
            position = i;
            break;
        }
    }
    // With three live stories and the second open, position is 1: a step of 1 gives 2, the third
    // story. Another step gives 3, which equals the size and closes; a step of -1 from the first
    // gives -1 and closes too. A story not found takes the same way out.
    const qsizetype target = position < 0 ? -1 : position + step;
    if (target < 0 || target >= live.size())
        setSelected(std::nullopt);
    else
        setSelected(live[target]);
}

QCoro::Task<> StoryStore::runRefresh(Self self, CancellationToken token)
{
    if (!self)
        co_return;
    // Copied before the wait, as the store may be gone when the answer comes.
    const CancellationToken lifetime = self->m_lifetime.token();
    QList<RideStory> stories;
    try {
        stories = co_await self->m_repository.list();
    } catch (...) {
        // A failed reload keeps what the strip shows.
        co_return;
    }
    if (!self || token.isCancelled() || lifetime.isCancelled())
        co_return;
    self->setStories(std::move(stories));
}

QCoro::Task<> StoryStore::runPublish(Self self, QUrl picked)
{
    if (!self || self->m_busy)
        co_return;
    const std::optional<AuthAccount> account = Platform::current().backend().auth->currentAccount();
    if (!account)
        co_return;
    // Fixed before the picture loads, so the request names the account that was signed in when
    // publishing began, even if another signs in meanwhile.
    const QString uid = account->uid;
    self->setBusy(true);

    const std::optional<QByteArray> jpeg = co_await storyJpeg(std::move(picked));
    if (!self)
        co_return;
    bool sent = false;
    // Without a usable picture nothing is sent, and `sent` stays false, which leads to the same
    // error text as a failed call.
    if (jpeg) {
        QCoro::Task<> call = self->m_repository.publish(*jpeg, uid);
        sent = co_await succeeds(std::move(call));
    }
    if (!self)
        co_return;
    // The store stays busy through the reload, so a second publish cannot start before the list
    // has been asked for again.
    if (sent)
        co_await self->refresh();
    else
        self->setError(publishFailedText());
    // The reload was another wait, so the store may have gone since the last check.
    if (self)
        self->setBusy(false);
}

QCoro::Task<> StoryStore::runRemove(Self self, RideStory story)
{
    if (!self || self->m_busy)
        co_return;
    self->setBusy(true);
    QCoro::Task<> call = self->m_repository.remove(story.id);
    const bool removed = co_await succeeds(std::move(call));
    if (!self)
        co_return;
    if (removed) {
        // The story is taken out of a copy of the current list, which may have been reloaded
        // during the call; no new reload is needed for it to leave the strip.
        QList<RideStory> rest = self->m_stories;
        rest.removeIf([&story](const RideStory &listed) { return listed.id == story.id; });
        self->setStories(std::move(rest));
        // Closes the viewer, whichever story is open by now.
        self->setSelected(std::nullopt);
    } else {
        self->setError(featureText(QStringLiteral("Löschen fehlgeschlagen."), QStringLiteral("Could not delete story.")));
    }
    self->setBusy(false);
}

QCoro::Task<> StoryStore::runReport(Self self, RideStory story, QString reason)
{
    if (!self || self->m_busy)
        co_return;
    self->setBusy(true);
    QCoro::Task<> call = self->m_repository.report(story.id, reason);
    const bool reported = co_await succeeds(std::move(call));
    if (!self)
        co_return;
    if (reported) {
        // Closes the story before the reload, so the rider does not wait for the new list to leave
        // it.
        self->setSelected(std::nullopt);
        co_await self->refresh();
    } else {
        self->setError(featureText(QStringLiteral("Melden fehlgeschlagen."), QStringLiteral("Could not report story.")));
    }
    if (self)
        self->setBusy(false);
}

#include "moc_StoryStore.cpp"
