#pragma once

#include "MovieWork.h"
#include "VideoFilter.h"

#include <QString>
#include <qcorotask.h>

#include <exception>
#include <memory>

// The rendering's own failures; errors of reading the movie arrive as MovieError.
class VideoEditorError : public std::exception
{
public:
    enum class Kind { noVideoTrack, exportFailed };
    explicit VideoEditorError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    const char *what() const noexcept override;

private:
    Kind m_kind;
};

// Renders the rider's choices of the video editor into a new movie.
namespace VideoEditor {

// The rider's choices: the kept range of the source in seconds, the speed (1 keeps it) and the filter.
struct Edit
{
    double start = 0;
    double end = 0;
    double speed = 1.0;
    VideoFilter filter = VideoFilter::none;
};

// The speeds the editor offers.
constexpr double slowest = 0.5;
constexpr double fastest = 2.0;

// The filter chains of one rendering for a source of `durationSeconds`: the range clamped to the
// movie (its end never past the movie's end), the speed change and the colour treatment.
QString videoChain(const Edit &edit, double durationSeconds);
QString audioChain(const Edit &edit, double durationSeconds);
// The kept range after clamping to a movie of `durationSeconds`.
Edit clamped(const Edit &edit, double durationSeconds);

// A new "edited-<UUID>.mp4" with the kept range, at the chosen speed (picture and sound together)
// and in the chosen colours, in one pass through one filter graph; a silent source gives a silent
// result, a portrait movie stays upright. It lies in the draft folder `draftFolder` (made when
// missing; see ComposerDraft::newRenderingPath()), named for the pending edit `editId` when one is
// given, or in the temporary folder when that is empty.
// Throws VideoEditorError (no video track; nothing left to render; the rendering failed or was
// cancelled through `control`, which may be null). A failed rendering leaves no file behind.
QCoro::Task<QString> exportMovie(QString path, Edit edit, std::shared_ptr<MovieWorkControl> control = {},
                                 QString draftFolder = {}, QString editId = {});

} // namespace VideoEditor
