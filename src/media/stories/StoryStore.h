#pragma once

#include "RideStory.h"
#include "StoryRepository.h"

#include "core/Cancellation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The stories behind the story strip and the viewer: the last list the server sent (expired ones
// included), the story that is open, a busy flag and the failure text for the rider. Publishing,
// deleting and reporting share the busy flag: one asked for while another runs is dropped without
// a word. A failed reload is silent. Main thread.
class StoryStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The story strip makes its store.")
    // A publish, delete or report is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The failure text for the rider; empty when there is none. clearError() empties it.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    // The longest side of a published picture, in pixels, its JPEG quality, and the most bytes of JPEG.
    static constexpr int maxLongSide = 1600;
    static constexpr int jpegQuality = 80;
    static constexpr qsizetype maxJpegBytes = 4 * 1024 * 1024;

    explicit StoryStore(QObject *parent = nullptr);
    ~StoryStore() override;

    const QList<RideStory> &stories() const { return m_stories; }
    void setStories(QList<RideStory> stories);
    // The live stories (expiry after now), in the order of stories().
    QList<RideStory> liveStories() const;

    const std::optional<RideStory> &selected() const { return m_selected; }
    void setSelected(std::optional<RideStory> story);

    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    Q_INVOKABLE void clearError();

    // Reloads the list; an answer that arrives after `token` was cancelled is dropped.
    QCoro::Task<> refresh(CancellationToken token = {});
    // Publishes the picture in the local file `picked` as a new story of the signed-in account.
    QCoro::Task<> publish(QUrl picked);
    QCoro::Task<> remove(RideStory story);
    QCoro::Task<> report(RideStory story, QString reason);
    // Moves the selection `step` places through the live stories; past either end, or from a story
    // that is no longer live, it closes.
    void advance(int step);

Q_SIGNALS:
    void storiesChanged();
    void selectedChanged();
    void busyChanged();
    void errorChanged();

private:
    using Self = QPointer<StoryStore>;

    static QCoro::Task<> runRefresh(Self self, CancellationToken token);
    static QCoro::Task<> runPublish(Self self, QUrl picked);
    static QCoro::Task<> runRemove(Self self, RideStory story);
    static QCoro::Task<> runReport(Self self, RideStory story, QString reason);
    void setBusy(bool busy);
    void setError(QString text);

    StoryRepository m_repository;
    QList<RideStory> m_stories;
    std::optional<RideStory> m_selected;
    bool m_busy = false;
    std::optional<QString> m_error;
    // Ends reloads that still wait for their answer when the store goes.
    CancellationSource m_lifetime;
};
