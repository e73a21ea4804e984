#pragma once

#include "RideStory.h"
#include "StoryFollowGraph.h"
#include "StoryStore.h"

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <memory>

// One open story: its clock of five seconds (a wait of 50 ms on the platform clock moves the
// progress by a hundredth, while no finger rests on the picture and the story shows), the follow
// state of its author, the tap zones and the expiry check. It moves and closes only through the
// store: advance(), or clearing the selection. The strip makes one per selected story. Main thread.
class StoryViewerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The story strip makes a viewer for each story it opens.")
    Q_PROPERTY(QString storyId READ storyId CONSTANT)
    // The author's username as the server sent it (may be empty).
    Q_PROPERTY(QString name READ name CONSTANT)
    // The picture's address.
    Q_PROPERTY(QUrl imageUrl READ imageUrl CONSTANT)
    // The header circle's picture: the avatar, or the story picture when there is no avatar; empty
    // (the grey circle) for an empty avatar address.
    Q_PROPERTY(QUrl headerPictureUrl READ headerPictureUrl CONSTANT)
    // The story is the signed-in rider's own: no follow control, a delete control instead of reports.
    Q_PROPERTY(bool isOwn READ isOwn CONSTANT)
    // A reported story not yet revealed: the picture is replaced by the reveal button.
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    // The report menu may open: not reported and the store is not busy.
    Q_PROPERTY(bool canReport READ canReport NOTIFY controlsChanged)
    // The delete control reacts: the store is not busy.
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY controlsChanged)
    // How much of the story's time has run, 0 to 1.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // A finger rests on the picture.
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    // The follow label's state; false before the check answers and when it fails.
    Q_PROPERTY(bool following READ following NOTIFY followingChanged)
    // The report reasons as shown, in the device language.
    Q_PROPERTY(QStringList reportReasons READ reportReasons CONSTANT)

public:
    static constexpr double duration = 5.0;
    static constexpr qint64 tickMs = 50;
    // A touch that moved less than this in both directions is a tap.
    static constexpr double tapSlop = 10.0;

    StoryViewerModel(RideStory story, QString uid, StoryStore *store, std::shared_ptr<StoryFollowGraph> graph,
                     QObject *parent = nullptr);
    ~StoryViewerModel() override;

    // Starts the clock (and the follow check); a second call restarts it from 0.
    void start();
    // Stops the clock for good: this viewer no longer moves the store.
    void stop();

    const RideStory &story() const { return m_story; }
    QString storyId() const { return m_story.id; }
    QString name() const { return m_story.name; }
    QUrl imageUrl() const { return QUrl(m_story.image); }
    QUrl headerPictureUrl() const { return QUrl(m_story.avatar.value_or(m_story.image)); }
    bool isOwn() const { return m_story.uid == m_uid; }
    bool hidden() const { return m_story.reported && !m_revealed; }
    bool canReport() const;
    bool canDelete() const;
    double progress() const;
    bool paused() const { return m_paused; }
    bool following() const { return m_following; }
    QStringList reportReasons() const;

    // The reveal button of a reported story; for the viewer's life.
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void toggleFollow();
    Q_INVOKABLE void close();
    // A finger touched or moved on the picture area.
    Q_INVOKABLE void touch();
    // The finger left after moving by (dx, dy) from where it touched at `startX`, in the picture
    // area's own coordinates, which is `areaWidth` wide: a tap in its left third goes back, any
    // other tap forward; a drag only ends the pause.
    Q_INVOKABLE void release(double startX, double areaWidth, double dx, double dy);
    // The touch was taken away (by the system or another control): the clock runs on.
    Q_INVOKABLE void cancelTouch();
    Q_INVOKABLE void deleteStory();
    Q_INVOKABLE void report(const QString &reason);

Q_SIGNALS:
    void hiddenChanged();
    void controlsChanged();
    void progressChanged();
    void pausedChanged();
    void followingChanged();

private:
    using Self = QPointer<StoryViewerModel>;

    static QCoro::Task<> runStart(Self self, int run);
    static QCoro::Task<> runFollow(Self self, bool wasFollowing);
    void tick();
    void setFollowing(bool following);
    void setPaused(bool paused);

    RideStory m_story;
    QString m_uid;
    QPointer<StoryStore> m_store;
    std::shared_ptr<StoryFollowGraph> m_graph;
    bool m_revealed = false;
    int m_ticks = 0;
    bool m_paused = false;
    bool m_following = false;
    // Counts starts and stops, so that a follow check of an earlier start does not start the clock.
    int m_run = 0;
    // The clock's waits; a timer rather than a sleeping task, so that stopping leaves nothing behind.
    TimerHandle m_clock;
};
