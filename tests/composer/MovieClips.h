#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Small movies made with the ffmpeg command line for the composer's tests: a test picture, and a
// sine tone when asked for.
namespace movieclips {

struct Clip
{
    double seconds = 2;
    bool withSound = true;
    // A lavfi picture source without its duration ("testsrc=size=160x120:rate=25").
    QString picture = QStringLiteral("testsrc=size=160x120:rate=25");
    // The display rotation noted in the file; 0 notes none.
    int rotation = 0;
    // The command line's video encoding.
    QStringList videoEncoding{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                              QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
};

// Writes a sound file of a sine tone, without any picture, to `path`; false when ffmpeg failed.
bool makeSound(const QString &path, double seconds);

// A clip with the file name that gives its container, and a row name for a test table.
struct NamedClip
{
    const char *row;
    QString fileName;
    Clip clip;
};

// Six-second movies without a sound track in the shapes riders bring them: other codecs, picture
// formats and containers, an odd frame size, a portrait movie noted by its rotation.
QList<NamedClip> silentShapes();
// A test table of silentShapes(): the columns "fileName" (a QString) and "shape" (a Clip).
void addSilentShapeRows();

// Writes `clip` to `path` (an MP4); false when ffmpeg failed.
bool make(const QString &path, const Clip &clip);
// The clip `name` in `folder`, made at its first use; empty when ffmpeg failed.
QString cached(const QString &folder, const QString &name, const Clip &clip);
// The first picture of the movie at `path` as a PNG file beside it; its path, empty on failure.
QString firstFrame(const QString &path);

} // namespace movieclips

Q_DECLARE_METATYPE(movieclips::Clip)
