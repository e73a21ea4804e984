#pragma once

#include "data/repository/FeedRepository.h"
#include "session/User.h"
#include "state/FeedViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace QCoro {
template<typename T>
class Task;
}

// The state of the screen that shows one linked post or short video on its own. It trusts nothing
// of the item it is given but its kind, id and author: it loads a fresh copy through a feed state of
// its own (no category, not following-only, so the feed tab's filters never hide it) and shows that
// copy, or that the item no longer exists. Main thread only.
class ContentDestination : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "video" for a short video; anything else is a post.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY itemChanged)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemChanged)
    Q_PROPERTY(QString authorUid READ authorUid WRITE setAuthorUid NOTIFY itemChanged)
    // The feed state of this screen alone.
    Q_PROPERTY(FeedViewModel *feed READ feed CONSTANT)
    // Loading has decided what to show.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // Ready, and the item still exists.
    Q_PROPERTY(bool showsItem READ showsItem NOTIFY readyChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY itemChanged)
    // The navigation title: "Beitrag" / "Post", or "Video" for a short video.
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    // The feed's view of the shown item (its post list or short-video pager, with comments and
    // author profiles), to be loaded with this object as `destination`; empty while the app has none.
    Q_PROPERTY(QUrl itemView READ itemView CONSTANT)
    // True while the screen is on screen; the short-video pager plays only then.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit ContentDestination(QObject *parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString itemId() const { return m_itemId; }
    void setItemId(const QString &id);
    QString authorUid() const { return m_authorUid; }
    void setAuthorUid(const QString &uid);

    FeedViewModel *feed() { return &m_feed; }
    bool ready() const { return m_ready; }
    bool showsItem() const { return m_ready && !m_feed.items().isEmpty(); }
    bool isVideo() const;
    QString title() const;
    static QUrl itemView();
    bool active() const { return m_active; }
    void setActive(bool active);

    // The loading of the screen for `user`; without a rider nothing is read and the screen keeps
    // waiting. Loading again (the list pulled down) shows the spinner until it has decided again.
    QCoro::Task<> load(std::optional<User> user);
    // Loads for the rider signed in now; called by the screen when it appears.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void itemChanged();
    void readyChanged();
    void activeChanged();

private:
    static QCoro::Task<> run(QPointer<ContentDestination> self, std::optional<User> user);
    // The first of the author's items with the item's id, or none (also when the read fails).
    static QCoro::Task<std::optional<FeedItem>> readFromAuthor(bool video, QString authorUid, QString id);

    QString m_kind;
    QString m_itemId;
    QString m_authorUid;
    FeedViewModel m_feed;
    bool m_ready = false;
    bool m_active = false;
};
