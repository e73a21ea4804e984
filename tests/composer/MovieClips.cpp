/*
 * Builds ffmpeg argument lists and runs the tool as a child process to produce small test media on
 * disk. A Clip's fields become lavfi inputs and encoding options, and the extension of the output
 * path selects the container. Failure travels up as false or an empty string, without any error
 * text. The table of silent shapes only describes clips; nothing is encoded until a caller passes
 * one to make() or cached().
 */
#include "MovieClips.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace movieclips {

namespace {

// Blocks for up to 60 seconds. A missing ffmpeg, a timeout, a crash and a non-zero exit code all
// give false. The -y matters because ffmpeg would otherwise ask before replacing an existing
// output.
bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool make(const QString &path, const Clip &clip)
{
    const QString seconds = QString::number(clip.seconds);
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          clip.picture + QStringLiteral(":duration=") + seconds};
    // Both inputs must precede the encoding options, since ffmpeg applies options to the next file
    // named.
    if (clip.withSound)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=") + seconds;
    arguments << clip.videoEncoding;
    if (clip.withSound)
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac");
    if (clip.rotation == 0)
        return runFfmpeg(arguments << path);
    // The command line notes a rotation only when it copies the streams.
    const QString unturned = path + QStringLiteral(".unturned.mp4");
    // For silent-portrait.mov the first pass encodes silent-portrait.mov.unturned.mp4, and the
    // second copies its streams into the .mov with the rotation tag, without encoding again.
    return runFfmpeg(arguments << unturned)
        && runFfmpeg({QStringLiteral("-i"), unturned, QStringLiteral("-c"), QStringLiteral("copy"),
                      QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(clip.rotation), path});
}

bool makeSound(const QString &path, double seconds)
{
    // No codec is given, so ffmpeg picks one from the extension of the path.
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), path});
}

QString cached(const QString &folder, const QString &name, const Clip &clip)
{
    const QString path = QDir(folder).filePath(name);
    // Only the file's existence is checked, not its content, so each different clip needs its own
    // name within a folder.
    if (!QFileInfo::exists(path) && !make(path, clip))
        return {};
    return path;
}

QList<NamedClip> silentShapes()
{
    const auto silent = [](QStringList encoding) {
        Clip clip{.seconds = 6, .withSound = false};
        // An empty list keeps Clip's default encoding, H.264 in yuv420p.
        if (!encoding.isEmpty())
            clip.videoEncoding = std::move(encoding);
        return clip;
    };
    Clip odd = silent({QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
    // libx264 refuses odd dimensions in yuv420p, so this size depends on the mpeg4 encoding chosen
    // above.
    odd.picture = QStringLiteral("testsrc=size=161x121:rate=25");
    Clip portrait = silent({});
    portrait.rotation = 90;
    return {
        {"H.264 4:2:0 in MP4", QStringLiteral("silent-420.mp4"), silent({})},
        {"H.264 4:4:4, as the command line makes it from a test picture", QStringLiteral("silent-444.mp4"),
         silent({QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")})},
        {"MPEG-4 of an odd frame size", QStringLiteral("silent-odd.mp4"), odd},
        {"VP9 in WebM", QStringLiteral("silent.webm"),
         silent({QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), QStringLiteral("-deadline"), QStringLiteral("realtime"),
                 QStringLiteral("-cpu-used"), QStringLiteral("8")})},
        {"QuickTime, portrait noted by its rotation", QStringLiteral("silent-portrait.mov"), portrait},
    };
}

void addSilentShapeRows()
{
    // Columns must exist before the first newRow(), and each row streams its values in the same
    // order and types.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Clip>("shape");
    for (const NamedClip &named : silentShapes())
        QTest::newRow(named.row) << named.fileName << named.clip;
}

QString firstFrame(const QString &path)
{
    // The suffix is appended, so a.mp4 gives a.mp4.png, and a later call overwrites it.
    const QString frame = path + QStringLiteral(".png");
    if (!runFfmpeg({QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"), frame}))
        return {};
    return frame;
}

} // namespace movieclips
