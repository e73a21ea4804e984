#pragma once

#include "MovieWork.h"

#include "drafts/ComposerDraft.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcorotask.h>

#include <memory>

// Renders an account's pending edit (ComposerDraft::keepPendingEdit()) whose rendering the app's end
// cut off, and makes it the draft movie: at start for the signed-in rider, and when the composer
// opens on such a draft. One rendering per draft at a time. Main thread; the app's own
// (Platform::shared()).
class PendingEditRenderer : public QObject
{
    Q_OBJECT

public:
    PendingEditRenderer() = default;
    ~PendingEditRenderer() override;

    // Renders the pending edit of `uid`'s draft unless it is being rendered already; a finished
    // rendering an earlier run left is put in place as it is. ended() says how it went; without a
    // pending edit it ends at once, dropped.
    void resume(const QString &uid);
    // The pending edit of `uid`'s draft is being rendered.
    bool isRendering(const QString &uid) const;
    // The app ends: the renderings stop and their edits stay pending for the next start.
    void stopAll();

    // The running renderings (tests wait for them).
    QCoro::Task<> finished();

Q_SIGNALS:
    // The rendering for `uid` ended: stored (the edit is the draft movie at `outcome.path`), failed
    // (the edit could not be rendered and is over; the draft keeps the movie it had) or dropped
    // (stopped, or no pending edit was left: the draft is as it stands).
    void ended(const QString &uid, const ComposerDraft::StoredVideo &outcome);

private:
    static QCoro::Task<> run(QPointer<PendingEditRenderer> self, QString uid, QString folder,
                             std::shared_ptr<MovieWorkControl> control);

    // The running renderings by draft folder.
    QHash<QString, std::shared_ptr<MovieWorkControl>> m_running;
};
