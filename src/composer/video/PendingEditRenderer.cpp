#include "PendingEditRenderer.h"

#include "VideoEditor.h"

#include "drafts/DraftDisk.h"

#include <QDir>
#include <QFileInfo>
#include <qcorosignal.h>

#include <optional>

namespace {

// What a pending edit needs next, as the disk holds it.
struct EditToRender
{
    PendingEdit edit;
    // Its rendering, when an earlier run finished it; empty when it is to be made.
    QString finished;
};

// A worker's: the pending edit of `folder` and its finished rendering, if any; none without a pending
// edit. A movie the edit is of that has gone fails its rendering, which ends the edit.
std::optional<EditToRender> editToRender(const QString &folder)
{
    const std::optional<PendingEdit> edit = ComposerDraft::pendingEditIn(folder);
    if (!edit)
        return std::nullopt;
    const QString finished = ComposerDraft::finishedEditPath(folder, edit->id);
    return EditToRender{*edit, QFileInfo::exists(finished) ? finished : QString()};
}

} // namespace

PendingEditRenderer::~PendingEditRenderer()
{
    stopAll();
}

void PendingEditRenderer::resume(const QString &uid)
{
    const QString folder = ComposerDraft::folderPath(uid);
    if (m_running.contains(folder))
        return;
    auto control = std::make_shared<MovieWorkControl>();
    m_running.insert(folder, control);
    run(QPointer<PendingEditRenderer>(this), uid, folder, std::move(control));
}

bool PendingEditRenderer::isRendering(const QString &uid) const
{
    return m_running.contains(ComposerDraft::folderPath(uid));
}

void PendingEditRenderer::stopAll()
{
    for (const std::shared_ptr<MovieWorkControl> &control : std::as_const(m_running))
        control->cancelled = true;
}

QCoro::Task<> PendingEditRenderer::finished()
{
    QPointer<PendingEditRenderer> self(this);
    while (self && !self->m_running.isEmpty())
        co_await qCoro(self.data(), &PendingEditRenderer::ended);
}

QCoro::Task<> PendingEditRenderer::run(QPointer<PendingEditRenderer> self, QString uid, QString folder,
                                       std::shared_ptr<MovieWorkControl> control)
{
    using Outcome = ComposerDraft::StoredVideo::Outcome;
    ComposerDraft::StoredVideo outcome{Outcome::dropped, {}};
    // Read in turn with the draft's other disk work: after every change asked before.
    std::function<std::optional<EditToRender>()> read = [folder] { return editToRender(folder); };
    const std::optional<EditToRender> next = co_await DraftDisk::run(std::move(read));
    if (next) {
        QString rendered = next->finished;
        if (rendered.isEmpty()) {
            const std::optional<VideoFilter> filter = VideoFilters::fromRawValue(next->edit.filter);
            const VideoEditor::Edit edit{next->edit.start, next->edit.end, next->edit.speed,
                                         filter.value_or(VideoFilter::none)};
            try {
                rendered = co_await VideoEditor::exportMovie(QDir(folder).filePath(next->edit.source), edit, control,
                                                             folder, next->edit.id);
            } catch (const std::exception &) {
            }
        }
        if (!rendered.isEmpty())
            outcome = co_await ComposerDraft::adoptPendingEdit(folder, rendered, next->edit.id);
        else if (!control->cancelled) {
            // It would fail again at every start: the edit is over, and the rider is told.
            co_await ComposerDraft::dropPendingEdit(folder, next->edit.id);
            outcome.outcome = Outcome::failed;
        }
    }
    if (!self)
        co_return;
    self->m_running.remove(folder);
    Q_EMIT self->ended(uid, outcome);
}

#include "moc_PendingEditRenderer.cpp"
