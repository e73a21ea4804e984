#include "MovieClips.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace movieclips {

namespace {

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
    if (clip.withSound)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=") + seconds;
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (clip.withSound)
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac");
    if (clip.rotation == 0)
        return runFfmpeg(arguments << path);
    // The command line notes a rotation only when it copies the streams.
    const QString unturned = path + QStringLiteral(".unturned.mp4");
    return runFfmpeg(arguments << unturned)
        && runFfmpeg({QStringLiteral("-i"), unturned, QStringLiteral("-c"), QStringLiteral("copy"),
                      QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(clip.rotation), path});
}

QString cached(const QString &folder, const QString &name, const Clip &clip)
{
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo::exists(path) && !make(path, clip))
        return {};
    return path;
}

QString firstFrame(const QString &path)
{
    const QString frame = path + QStringLiteral(".png");
    if (!runFfmpeg({QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"), frame}))
        return {};
    return frame;
}

} // namespace movieclips
