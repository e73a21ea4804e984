/*
 * Finds Qt's multimedia plug-ins by file name and settles the backend through the process
 * environment. usable() goes through chooseDefault(), so merely asking can set the variable. Once
 * it is set, chooseDefault() returns that name without looking at the folder again.
 */
#include "MediaBackend.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

namespace MediaBackend {

namespace {

const char variable[] = "QT_MEDIA_BACKEND";

} // namespace

QString pluginFile(const QString &name)
{
    // An empty name would make the pattern below match any backend's plug-in.
    if (name.isEmpty())
        return {};
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/multimedia"));
    // The wildcards admit a library prefix and suffix: "ffmpeg" matches "libffmpegmediaplugin.so".
    const QStringList files = folder.entryList({QStringLiteral("*") + name + QStringLiteral("mediaplugin*")}, QDir::Files);
    return files.isEmpty() ? QString() : folder.filePath(files.first());
}

bool isInstalled(const QString &name)
{
    return !pluginFile(name).isEmpty();
}

bool usable()
{
    const QString chosen = chooseDefault();
    if (!chosen.isEmpty())
        return isInstalled(chosen);
    // With no name chosen Qt picks for itself, so one plug-in of any name is enough.
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/multimedia"));
    return !folder.entryList({QStringLiteral("*mediaplugin*")}, QDir::Files).isEmpty();
}

QString chooseDefault()
{
    // A variable set to an empty string counts as unset.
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
