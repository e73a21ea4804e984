/*
 * Measures a movie and shrinks it for upload, with the blocking work done in the background. The
 * two tasks treat failure differently: an unreadable length ends in an exception, while a failed
 * compression falls back to the source path.
 */
#include "VideoPreparation.h"

#include "MovieTranscoder.h"
#include "drafts/TemporaryMovies.h"

#include "data/repository/FeedRepositoryError.h"

#include <QSize>

#include <algorithm>
#include <cmath>

namespace VideoPreparation {

qint64 wholeSeconds(double seconds)
{
    // Checked before the cast, since converting NaN or infinity to an integer is undefined.
    if (!std::isfinite(seconds) || seconds <= 0)
        throw FeedRepositoryError::unreadableMedia();
    return qint64(std::ceil(seconds));
}

QCoro::Task<qint64> durationSeconds(QString path)
{
    std::function<double()> measure = [path] {
        try {
            return probeMovie(path).durationSeconds;
        } catch (const MovieError &) {
            // Zero stands for "unreadable" and makes wholeSeconds() throw after the background
            // work has ended.
            return 0.0;
        }
    };
    const double seconds = co_await ComposerWork::runInBackground(std::move(measure));
    co_return wholeSeconds(seconds);
}

QSize compressedSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const bool landscape = width >= height;
    const double longSide = landscape ? width : height;
    const double shortSide = landscape ? height : width;
    // The tighter limit wins: 4000 × 3000 gives 0.48 and 0.36, so the result is 1440 × 1080. The
    // 1.0 prevents enlarging.
    const double factor = std::min({1.0, maxLongSide / longSide, maxShortSide / shortSide});
    // Rounds to the nearest even number, at least 2: 607.5 becomes 608.
    const auto even = [](double side) { return std::max(2, int(std::lround(side / 2)) * 2); };
    return {even(width * factor), even(height * factor)};
}

QCoro::Task<QString> compressToMP4(QString path, std::shared_ptr<MovieWorkControl> control)
{
    const QString output = TemporaryMovies::newPath(TemporaryMovies::uploadPrefix, QStringLiteral(".mp4"));
    std::function<bool()> compress = [path, output, control] {
        try {
            const MovieProbe probe = probeMovie(path);
            TranscodePlan plan;
            plan.videoChain = [](int width, int height) {
                const QSize size = compressedSize(width, height);
                return QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height());
            };
            plan.outputSeconds = probe.durationSeconds;
            plan.crf = 23;
            transcodeMovie(path, output, plan, control ? &control->cancelled : nullptr,
                           control ? control->progress : std::function<void(double)>());
            return true;
        } catch (const std::exception &) {
            return false;
        }
    };
    const bool compressed = co_await ComposerWork::runInBackground(std::move(compress));
    // A result equal to `path` is the caller's own source, not a temporary copy.
    co_return compressed ? output : path;
}

} // namespace VideoPreparation
