#include "MediaBackend.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

namespace MediaBackend {

namespace {

const char variable[] = "QT_MEDIA_BACKEND";

} // namespace

bool isInstalled(const QString &name)
{
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/multimedia"));
    return !folder.entryList({QStringLiteral("*") + name + QStringLiteral("mediaplugin*")}, QDir::Files).isEmpty();
}

QString chooseDefault()
{
    const QString chosen = qEnvironmentVariable(variable);
    if (!chosen.isEmpty())
        return chosen;
    const QString ffmpeg = QStringLiteral("ffmpeg");
    if (!isInstalled(ffmpeg))
        return {};
    qputenv(variable, ffmpeg.toUtf8());
    return ffmpeg;
}

} // namespace MediaBackend
