/*
 * Cuts a chosen range out of a movie and renders it at the chosen speed and in the chosen colours.
 * exportMovie() builds one background job that probes the source, clamps the edit to the measured
 * length, turns it into filter chains and hands these to the transcoder. The job writes either to
 * a temporary path or into a draft folder, where a finishing step supplies the final path.
 * Failures while probing or transcoding are translated into the two kinds of VideoEditorError.
 */
#include "VideoEditor.h"

#include "MovieTranscoder.h"
#include "drafts/ComposerDraft.h"
#include "drafts/TemporaryMovies.h"

#include <algorithm>
#include <cmath>

const char *VideoEditorError::what() const noexcept
{
    return m_kind == Kind::noVideoTrack ? "the movie has no video track" : "the video could not be rendered";
}

namespace {

QString secondsText(double seconds)
{
    // Fixed notation with milliseconds keeps exponents out of the filter text: 1.23456 becomes
    // "1.235".
    return QString::number(seconds, 'f', 3);
}

} // namespace

namespace VideoEditor {

Edit clamped(const Edit &edit, double durationSeconds)
{
    Edit result = edit;
    // An unknown length (NaN, infinite, zero or negative) counts as 0, which collapses the range
    // to nothing.
    const double length = std::isfinite(durationSeconds) && durationSeconds > 0 ? durationSeconds : 0;
    // The start is clamped first because it is the lower bound for the end. In a 6.5 s movie, 5 to
    // 9 becomes 5 to 6.5, and 8 to 9 becomes the empty range 6.5 to 6.5.
    result.start = std::clamp(edit.start, 0.0, length);
    // A range past the movie's end would ask for pictures that do not exist (the editor opens a
    // movie shorter than a second with a one-second range).
    result.end = std::clamp(edit.end, result.start, length);
    result.speed = std::clamp(edit.speed, slowest, fastest);
    return result;
}

QString videoChain(const Edit &edit, double durationSeconds)
{
    const Edit range = clamped(edit, durationSeconds);
    // Subtracting STARTPTS makes the cut begin at time zero; dividing by the speed then moves a
    // picture 4 s into the range to 2 s at double speed.
    QString chain = QStringLiteral("trim=start=%1:end=%2,setpts=(PTS-STARTPTS)/%3")
                        .arg(secondsText(range.start), secondsText(range.end), QString::number(range.speed));
    if (range.filter != VideoFilter::none)
        chain += u',' + VideoFilters::chain(range.filter);
    return chain;
}

QString audioChain(const Edit &edit, double durationSeconds)
{
    const Edit range = clamped(edit, durationSeconds);
    QString chain = QStringLiteral("atrim=start=%1:end=%2,asetpts=PTS-STARTPTS")
                        .arg(secondsText(range.start), secondsText(range.end));
    // Sound is sped up by atempo, which keeps the pitch, instead of by rescaling its timestamps.
    if (range.speed != 1.0)
        chain += QStringLiteral(",atempo=%1").arg(range.speed);
    return chain;
}

QCoro::Task<QString> exportMovie(QString path, Edit edit, std::shared_ptr<MovieWorkControl> control,
                                 QString draftFolder, QString editId)
{
    const QString temporary = draftFolder.isEmpty()
                                  ? TemporaryMovies::newPath(TemporaryMovies::editedPrefix, QStringLiteral(".mp4"))
                                  : QString();
    // The job holds copies, and its share of `control` keeps the cancel flag alive while the
    // transcoder uses the raw pointer to it.
    std::function<QString()> render = [path, temporary, draftFolder, editId, edit, control]() -> QString {
        QString output = temporary;
        if (!draftFolder.isEmpty()) {
            ComposerDraft::makeFolder(draftFolder);
            output = ComposerDraft::newRenderingPath(draftFolder);
        }
        MovieProbe probe;
        try {
            probe = probeMovie(path);
        } catch (const MovieError &) {
            throw VideoEditorError(VideoEditorError::Kind::exportFailed);
        }
        if (!probe.hasVideo)
            throw VideoEditorError(VideoEditorError::Kind::noVideoTrack);
        // The chains clamp once more, which leaves an already clamped range unchanged.
        const Edit range = clamped(edit, probe.durationSeconds);
        if (range.end - range.start <= 0)
            throw VideoEditorError(VideoEditorError::Kind::exportFailed);
        TranscodePlan plan;
        plan.videoChain = [range, duration = probe.durationSeconds](int, int) { return videoChain(range, duration); };
        if (probe.hasAudio)
            plan.audioChain = audioChain(range, probe.durationSeconds);
        plan.readFrom = range.start;
        plan.readUntil = range.end;
        // The length after the speed change: 2 to 8 at speed 2 gives 3 seconds.
        plan.outputSeconds = (range.end - range.start) / range.speed;
        // The rider's own edit: kept at a higher quality than an upload's compression.
        plan.crf = 20;
        try {
            transcodeMovie(path, output, plan, control ? &control->cancelled : nullptr,
                           control ? control->progress : std::function<void(double)>());
        } catch (const MovieWithoutVideo &) {
            throw VideoEditorError(VideoEditorError::Kind::noVideoTrack);
        } catch (const std::exception &) {
            throw VideoEditorError(VideoEditorError::Kind::exportFailed);
        }
        if (draftFolder.isEmpty())
            return output;
        // The path to hand out is the one returned here, not `output`.
        const std::optional<QString> finished = ComposerDraft::finishRendering(output, editId);
        if (!finished)
            throw VideoEditorError(VideoEditorError::Kind::exportFailed);
        return *finished;
    };
    co_return co_await ComposerWork::runInBackground(std::move(render));
}

} // namespace VideoEditor
