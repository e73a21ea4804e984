#pragma once

#include "MovieWork.h"

#include "movies/MovieCodec.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <memory>

// What a preview player plays for a movie. Qt's player (6.4, FFmpeg backend) draws only some
// picture layouts right: it shows 4:4:4 pictures in false colours with the picture doubled, and
// skews a picture of odd width. Such a movie is previewed from a copy made for the purpose (4:2:0,
// even sides, at most a preview's size), which looks as the rendering and the upload will; any
// other movie plays as it is. The copy goes with this object or the next movie. Main thread.
//
//     PreviewMovie { id: preview; movie: root.source }     MediaPlayer { source: preview.source }
class PreviewMovie : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The movie to preview (a local file); empty previews nothing.
    Q_PROPERTY(QUrl movie READ movie WRITE setMovie NOTIFY movieChanged)
    // What the player plays: the movie itself, or its copy once made; empty while the copy is made.
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    // The copy is being made.
    Q_PROPERTY(bool preparing READ preparing NOTIFY sourceChanged)

public:
    // The longer side of a preview's copy: the preview areas are smaller than this.
    static constexpr int copyLongSide = 720;

    explicit PreviewMovie(QObject *parent = nullptr);
    ~PreviewMovie() override;

    QUrl movie() const { return m_movie; }
    void setMovie(const QUrl &movie);
    QUrl source() const { return m_source; }
    bool preparing() const { return m_preparing; }

    // Whether Qt's player shows the pictures of a movie so probed as they are.
    static bool playerDrawsAsItIs(const MovieProbe &probe);
    // The size of a preview's copy of a picture of `width` × `height`: even sides, the longer one
    // at most copyLongSide.
    static QSize copySize(int width, int height);

    // The preparation of the last movie (tests wait for it).
    QCoro::Task<> preparation();

Q_SIGNALS:
    void movieChanged();
    void sourceChanged();

private:
    using Self = QPointer<PreviewMovie>;

    static QCoro::Task<> runPrepare(Self self, QString path, int generation, std::shared_ptr<MovieWorkControl> control);
    void dropCopy();

    QUrl m_movie;
    QUrl m_source;
    bool m_preparing = false;
    // The copy this object made; empty when the movie plays as it is.
    QString m_copy;
    int m_generation = 0;
    std::shared_ptr<MovieWorkControl> m_control;
};
