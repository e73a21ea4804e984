#pragma once

#include "LikeIntent.h"
#include "LikeOutbox.h"

#include "data/records/FeedItem.h"
#include "data/repository/FeedRepository.h"

#include "core/Cancellation.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class Clock;
class Settings;

// The like state of one feed state object: the rider's latest wishes shown at once (the overlay),
// the persistent outbox that keeps them until the server confirms, and the sends with their retries.
// At most one send runs per document path; a tap while it runs only updates the overlay and the
// outbox, and the running send picks the newest wish up.
class FeedLikes : public QObject
{
    Q_OBJECT

public:
    // What the likes need of the feed state that owns them; every hook must be set. Each is called
    // on the main thread while this object lives.
    struct Hooks
    {
        // The rider of the state's last load; none before it.
        std::function<std::optional<QString>()> riderUid;
        // The first loaded item of the collection's kind with that id.
        std::function<std::optional<FeedItem>(const QString &collection, const QString &contentId)> loadedItem;
        // The server's like state of an item: put it into the loaded item, when there is one.
        std::function<void(const QString &collection, const QString &contentId, const LikeResult &)> applyServerLikes;
        // A like (never an un-like) was wished: the interest signal.
        std::function<void(const FeedItem &)> recordLikeInterest;
        // The error toast.
        std::function<void(const QString &)> showError;
    };
    // The like call; the feed repository's by default.
    using Send = std::function<QCoro::Task<LikeResult>(LikeIntent intent, QString uid)>;

    // Waits before the second, third and fourth attempt of one wish.
    static constexpr std::array<qint64, 3> retryDelaysMs{3'000, 15'000, 60'000};

    FeedLikes(Settings &defaults, Clock &clock, Hooks hooks, QObject *parent = nullptr);
    ~FeedLikes() override;

    // Replaces the like call (tests, or a repository set up differently).
    void setSend(Send send) { m_send = std::move(send); }

    // The heart of `item` was tapped by the rider `uid`: shows and queues the opposite of what the
    // item shows now, then sends it. Ends when that send has settled, or at once when the item is no
    // longer loaded or a send for it already runs.
    QCoro::Task<> toggleLike(FeedItem item, QString uid);
    // Sends every queued wish of `uid` again (the start of a load), each in a task of its own; a
    // queued wish is shown in the overlay unless it already holds a newer one.
    void flushPendingLikes(const QString &uid);

    // The wish shown for a document path, none when the item shows its own state.
    std::optional<bool> overlayValue(const QString &documentPath) const;
    const QHash<QString, bool> &overlay() const { return m_overlay; }
    bool isInFlight(const QString &documentPath) const { return m_inFlight.contains(documentPath); }

Q_SIGNALS:
    void overlayChanged();

private:
    using Self = QPointer<FeedLikes>;

    static QCoro::Task<> sendLike(Self self, QString uid, LikeIntent first);
    void setOverlay(const QString &path, bool liked);
    void clearOverlay(const QString &path);
    bool riderIs(const QString &uid) const;

    LikeOutbox m_outbox;
    Clock *m_clock;
    Hooks m_hooks;
    Send m_send;
    QHash<QString, bool> m_overlay;
    QSet<QString> m_inFlight;
    // Wakes the retry waits when the object goes, so their tasks end instead of waiting on.
    CancellationSource m_lifetime;
};
