#include "PreviewMovie.h"

#include "MovieTranscoder.h"
#include "drafts/TemporaryMovies.h"

#include <QFile>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <qcorosignal.h>

PreviewMovie::PreviewMovie(QObject *parent) : QObject(parent) {}

PreviewMovie::~PreviewMovie()
{
    if (m_control)
        m_control->cancelled = true;
    dropCopy();
}

bool PreviewMovie::playerDrawsAsItIs(const MovieProbe &probe)
{
    // The layouts Qt's player hands to the screen without misreading their planes.
    static const QStringList drawnRight{QStringLiteral("yuv420p"), QStringLiteral("yuvj420p"), QStringLiteral("nv12")};
    return drawnRight.contains(probe.pixelFormat) && probe.width % 2 == 0 && probe.height % 2 == 0;
}

QSize PreviewMovie::copySize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const double factor = std::min(1.0, double(copyLongSide) / std::max(width, height));
    const auto even = [](double side) { return std::max(2, int(std::floor(side / 2)) * 2); };
    return {even(width * factor), even(height * factor)};
}

void PreviewMovie::setMovie(const QUrl &movie)
{
    if (movie == m_movie)
        return;
    m_movie = movie;
    Q_EMIT movieChanged();
    if (m_control)
        m_control->cancelled = true;
    m_control.reset();
    dropCopy();
    ++m_generation;
    m_source = QUrl();
    m_preparing = movie.isLocalFile();
    Q_EMIT sourceChanged();
    if (m_preparing) {
        m_control = std::make_shared<MovieWorkControl>();
        runPrepare(Self(this), movie.toLocalFile(), m_generation, m_control);
    }
}

QCoro::Task<> PreviewMovie::runPrepare(Self self, QString path, int generation,
                                       std::shared_ptr<MovieWorkControl> control)
{
    // Named here, on the UI thread: the composer's folders belong to the platform, which the worker
    // must not reach (it may be gone by the time the work runs).
    const QString copy = TemporaryMovies::newPath(TemporaryMovies::previewPrefix, QStringLiteral(".mp4"));
    // The copy's path, or the movie's own when it plays as it is (or no copy could be made: a
    // preview in wrong colours is still better than none).
    std::function<QString()> prepare = [path, copy, control]() -> QString {
        try {
            const MovieProbe probe = probeMovie(path);
            if (!probe.hasVideo || playerDrawsAsItIs(probe))
                return path;
            TranscodePlan plan;
            plan.videoChain = [](int width, int height) {
                const QSize size = copySize(width, height);
                return QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height());
            };
            // Made while the rider waits, and seen only small.
            plan.preset = QStringLiteral("ultrafast");
            plan.crf = 26;
            transcodeMovie(path, copy, plan, &control->cancelled);
            return copy;
        } catch (const std::exception &) {
            return path;
        }
    };
    const QString playable = co_await ComposerWork::runInBackground(std::move(prepare));
    if (!self || generation != self->m_generation) {
        // The copy this task made, by its own path: the platform may be gone with the preview.
        if (playable == copy)
            QFile::remove(copy);
        co_return;
    }
    if (playable != path)
        self->m_copy = playable;
    self->m_source = QUrl::fromLocalFile(playable);
    self->m_preparing = false;
    Q_EMIT self->sourceChanged();
}

QCoro::Task<> PreviewMovie::preparation()
{
    Self self(this);
    while (self && self->m_preparing)
        co_await qCoro(self.data(), &PreviewMovie::sourceChanged);
}

void PreviewMovie::dropCopy()
{
    // A path this object made itself; the platform's folders may be gone when the preview goes.
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
    m_copy.clear();
}

#include "moc_PreviewMovie.cpp"
