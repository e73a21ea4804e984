/*
 * Holds the editor's choices and runs two background jobs for them: measuring the movie's length
 * and rendering the edit. setSource() resets the range and starts runLoad(), whose result lets
 * canFinish() become true. finish() records a pending edit if the movie is a draft's and starts
 * runExport(), which ends in done() or in the failed state. Both coroutines hold the model through
 * a QPointer and test it after waiting, since the model may be destroyed meanwhile. While a
 * rendering runs, the setters for range, speed and filter do nothing.
 */
#include "VideoEditorModel.h"

#include "video/MovieTranscoder.h"
#include "video/VideoEditor.h"

#include "drafts/ComposerDraft.h"
#include "drafts/TemporaryMovies.h"
#include "text/FeatureText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

#include <cmath>
#include <qcorosignal.h>

namespace {

// The same labels in both languages, with a decimal comma and the multiplication sign.
struct SpeedChoice
{
    double value;
    const char16_t *label;
};
// A value outside VideoEditor::slowest to VideoEditor::fastest would give a chip that setSpeed()
// ignores.
constexpr SpeedChoice speedChoices[] = {{0.5, u"0,5×"}, {1.0, u"1×"}, {1.5, u"1,5×"}, {2.0, u"2×"}};

} // namespace

VideoEditorModel::VideoEditorModel(QObject *parent) : QObject(parent)
{
    // canFinish is computed from duration, range and exporting but notifies through
    // stateChanged(), so each of the three is forwarded to it.
    for (auto signal : {&VideoEditorModel::durationChanged, &VideoEditorModel::rangeChanged,
                        &VideoEditorModel::exportingChanged})
        connect(this, signal, this, &VideoEditorModel::stateChanged);
}

// The rendering is not waited for: it gets the cancel flag through the shared control, and
// runExport() finds `self` null when it resumes.
VideoEditorModel::~VideoEditorModel()
{
    if (m_control)
        m_control->cancelled = true;
}

void VideoEditorModel::setRenderFolder(const QString &folder)
{
    if (folder == m_renderFolder)
        return;
    m_renderFolder = folder;
    Q_EMIT renderFolderChanged();
}

void VideoEditorModel::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // A duration of 0 keeps canFinish() false until runLoad() delivers, so the provisional range
    // of 0 to 1 cannot be rendered.
    m_duration = 0;
    m_start = 0;
    m_end = 1.0;
    Q_EMIT durationChanged();
    Q_EMIT rangeChanged();
    if (source.isLocalFile())
        runLoad(Self(this), source.toLocalFile(), ++m_loadGeneration);
}

QCoro::Task<> VideoEditorModel::runLoad(Self self, QString path, int generation)
{
    self->m_loading = true;
    // Runs on a worker, so it captures the path alone and nothing of the model. A length that is
    // unreadable, infinite or not positive becomes 0.
    std::function<double()> measure = [path] {
        try {
            const double seconds = probeMovie(path).durationSeconds;
            return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
        } catch (const MovieError &) {
            return 0.0;
        }
    };
    const double seconds = co_await ComposerWork::runInBackground(std::move(measure));
    // A later load owns m_loading and the range by now: if movie A was generation 1 and movie B is
    // generation 2, A's result is dropped even when it arrives last.
    if (!self || generation != self->m_loadGeneration)
        co_return;
    self->m_loading = false;
    self->m_duration = seconds;
    self->m_start = 0;
    // A movie of 0.4 seconds gets the range 0 to 1, which canFinish() accepts; one of unknown
    // length gets the same range but is held back by its duration of 0.
    self->m_end = std::max(seconds, 1.0);
    Q_EMIT self->durationChanged();
    Q_EMIT self->rangeChanged();
}

QCoro::Task<> VideoEditorModel::loading()
{
    Self self(this);
    // setSource() emits durationChanged() too, before the measurement is done, so one signal is
    // not enough and the flag is tested again. runLoad() clears the flag before it emits.
    while (self && self->m_loading)
        co_await qCoro(self.data(), &VideoEditorModel::durationChanged);
}

QCoro::Task<> VideoEditorModel::rendering()
{
    Self self(this);
    while (self && self->m_exporting)
        co_await qCoro(self.data(), &VideoEditorModel::exportingChanged);
}

void VideoEditorModel::setStart(double seconds)
{
    if (m_exporting || seconds == m_start)
        return;
    m_start = seconds;
    Q_EMIT rangeChanged();
}

void VideoEditorModel::setEnd(double seconds)
{
    if (m_exporting || seconds == m_end)
        return;
    m_end = seconds;
    Q_EMIT rangeChanged();
}

void VideoEditorModel::setSpeed(double speed)
{
    // A speed out of range is ignored, not clamped to the nearest limit.
    if (m_exporting || speed == m_speed || speed < VideoEditor::slowest || speed > VideoEditor::fastest)
        return;
    m_speed = speed;
    Q_EMIT speedChanged();
}

void VideoEditorModel::setFilterRaw(const QString &raw)
{
    const std::optional<VideoFilter> filter = VideoFilters::fromRawValue(raw);
    if (m_exporting || !filter || *filter == m_filter)
        return;
    m_filter = *filter;
    Q_EMIT filterChanged();
}

QString VideoEditorModel::timeText(double seconds)
{
    // The cast cuts fractions off, so 59.9 gives "0:59". Minutes are not split into hours: 3725
    // gives "62:05". Negative and non-finite values give "0:00".
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString VideoEditorModel::trimLabel() const
{
    return featureText(QStringLiteral("Ausschnitt"), QStringLiteral("Trim")) + u' ' + timeText(m_start)
        + QStringLiteral(" – ") + timeText(m_end);
}

bool VideoEditorModel::canFinish() const
{
    return !m_exporting && m_duration > 0 && m_end - m_start >= minimumRange;
}

QVariantList VideoEditorModel::speeds() const
{
    QVariantList list;
    for (const SpeedChoice &speed : speedChoices)
        list.append(QVariantMap{{QStringLiteral("value"), speed.value},
                                {QStringLiteral("label"), QString::fromUtf16(speed.label)}});
    return list;
}

QVariantList VideoEditorModel::filters() const
{
    QVariantList list;
    for (VideoFilter filter : VideoFilters::allCases())
        list.append(QVariantMap{{QStringLiteral("value"), VideoFilters::rawValue(filter)},
                                {QStringLiteral("label"), VideoFilters::label(filter)}});
    return list;
}

void VideoEditorModel::startSliderEdited()
{
    // With the start at 9.5 and the end at 10 in a 10-second movie, the end would go to 10.5 and
    // is held at 10. The range stays half a second long, and canFinish() is false until the start
    // moves back.
    if (m_start > m_end - minimumRange) {
        m_end = std::min(m_start + minimumRange, m_duration);
        Q_EMIT rangeChanged();
    }
}

void VideoEditorModel::endSliderEdited()
{
    // The mirror case: with the start at 5 and the end at 5.4, the start moves to 4.4; it stops at
    // 0.
    if (m_end < m_start + minimumRange) {
        m_start = std::max(m_end - minimumRange, 0.0);
        Q_EMIT rangeChanged();
    }
}

void VideoEditorModel::finish()
{
    if (!canFinish() || !m_source.isLocalFile())
        return;
    // A fresh control for each rendering, so that a cancel flag raised for an earlier one does not
    // stop this one.
    m_control = std::make_shared<MovieWorkControl>();
    m_control->progress = progressOnThreadOf(this, [this](double fraction) { setProgress(fraction); });
    m_exporting = true;
    m_failed = false;
    // Set back before exportingChanged(), so that a bar shown on that signal does not begin at the
    // last rendering's share.
    setProgress(0);
    Q_EMIT exportingChanged();
    // An edit of the draft movie belongs to the draft from now on: an end of the app before its
    // rendering is the draft movie leaves it to be rendered again.
    const QString path = m_source.toLocalFile();
    QString editId;
    if (ComposerDraft::isDraftMovieOf(path, m_renderFolder)) {
        // One id ties the record to its rendering: runExport() passes it to exportMovie() and,
        // when nothing was rendered, to dropPendingEdit().
        editId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ComposerDraft::keepPendingEdit(m_renderFolder, PendingEdit{editId, QFileInfo(path).fileName(), m_start, m_end,
                                                                   m_speed, VideoFilters::rawValue(m_filter)});
    }
    runExport(Self(this), path, m_renderFolder, editId, m_control);
}

void VideoEditorModel::cancelExport()
{
    // Only raises the flag: `exporting` stays true until runExport() resumes and tidies up.
    if (m_control)
        m_control->cancelled = true;
}

void VideoEditorModel::setProgress(double fraction)
{
    if (fraction == m_progress)
        return;
    m_progress = fraction;
    Q_EMIT progressChanged();
}

QCoro::Task<> VideoEditorModel::runExport(Self self, QString path, QString folder, QString editId,
                                          std::shared_ptr<MovieWorkControl> control)
{
    // Copied before the first co_await, as `self` may be null after it.
    const VideoEditor::Edit edit{self->m_start, self->m_end, self->m_speed, self->m_filter};
    QString rendered;
    try {
        // An exception leaves `rendered` empty, and the steps below take an empty path as the sign
        // that there is no movie.
        rendered = co_await VideoEditor::exportMovie(path, edit, control, folder, editId);
    } catch (const std::exception &) {
        // Any failure reads the same to the rider: the original can still be used.
    }
    if (!self) {
        // The editor went with the app or the sheet, not by the rider's hand: a pending edit stays
        // in the draft, its finished rendering with it (PendingEditRenderer puts it in place).
        if (editId.isEmpty() && !TemporaryMovies::remove(rendered))
            ComposerDraft::discardCopy(rendered);
        co_return;
    }
    // Taken back by the rider, or failed: the draft keeps the movie it had.
    if (!editId.isEmpty() && rendered.isEmpty())
        ComposerDraft::dropPendingEdit(folder, editId);
    if (self->m_control == control)
        self->m_control.reset();
    // Both flags are set before exportingChanged(), which notifies for `exporting` and `failed`
    // together and wakes rendering().
    self->m_exporting = false;
    // A cancelled rendering is the rider's choice, not a failure.
    self->m_failed = rendered.isEmpty() && !control->cancelled;
    Q_EMIT self->exportingChanged();
    if (!rendered.isEmpty())
        Q_EMIT self->done(QUrl::fromLocalFile(rendered));
}

#include "moc_VideoEditorModel.cpp"
