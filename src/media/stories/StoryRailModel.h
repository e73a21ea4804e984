#pragma once

#include "StoryFollowGraph.h"
#include "StoryListModel.h"
#include "StoryStore.h"
#include "StoryViewerModel.h"

#include "core/Cancellation.h"
#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The state of the feed header's story strip: it owns the store, reloads the stories every 60 s
// while the strip is on screen (each start, and each new rider, begins with an empty strip and a
// closed viewer), shows the live ones as tiles, and makes a viewer for the story that is open.
// `isShowing` tells the feed screen that a story covers it. Main thread.
class StoryRailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The signed-in rider's uid; empty stops the reloads and empties the strip.
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(StoryStore *store READ store CONSTANT)
    // The live stories' tiles.
    Q_PROPERTY(StoryListModel *tiles READ tiles CONSTANT)
    // The viewer of the open story; null while none is open.
    Q_PROPERTY(StoryViewerModel *viewer READ viewer NOTIFY viewerChanged)
    // A story is open (the feed keeps its videos still meanwhile).
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY isShowingChanged)

public:
    static constexpr qint64 reloadIntervalMs = 60'000;

    explicit StoryRailModel(QObject *parent = nullptr);
    ~StoryRailModel() override;

    QString uid() const { return m_uid; }
    void setUid(const QString &uid);
    StoryStore *store() const { return m_store; }
    StoryListModel *tiles() const { return m_tiles; }
    StoryViewerModel *viewer() const { return m_viewer; }
    bool isShowing() const { return m_isShowing; }

    // Who the viewers ask about follows; the app's social graph unless a test sets another.
    void setFollowGraph(std::shared_ptr<StoryFollowGraph> graph);

    // The strip came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // A tile was tapped.
    Q_INVOKABLE void open(const QString &storyId);
    // The viewer's cover went away.
    Q_INVOKABLE void dismissViewer();
    // A picture was picked for a new story (a local file address).
    Q_INVOKABLE void publish(const QUrl &picked);

Q_SIGNALS:
    void uidChanged();
    void viewerChanged();
    void isShowingChanged();

private:
    using Self = QPointer<StoryRailModel>;

    static QCoro::Task<> runReload(Self self, CancellationToken token);
    void startReloads();
    void stopReloads();
    void reload();
    void showLiveStories();
    void onSelected();
    void setShowing(bool showing);

    QString m_uid;
    bool m_onScreen = false;
    StoryStore *m_store = nullptr;
    StoryListModel *m_tiles = nullptr;
    QPointer<StoryViewerModel> m_viewer;
    bool m_isShowing = false;
    std::shared_ptr<StoryFollowGraph> m_graph;
    // The reloads of the current rider while on screen: cancelling drops their late answers.
    CancellationSource m_reloads;
    TimerHandle m_reloadTimer;
};
