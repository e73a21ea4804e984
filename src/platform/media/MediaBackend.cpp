#include "MediaBackend.h"

#include <QDir>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

namespace MediaBackend {

namespace {

const char variable[] = "QT_MEDIA_BACKEND";

QDir pluginFolder()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/multimedia"));
}

QStringList pluginFiles(const QDir &folder, const QString &name)
{
    return folder.entryList({QStringLiteral("*") + name + QStringLiteral("mediaplugin*")}, QDir::Files);
}

} // namespace

bool isInstalled(const QString &name)
{
    return !pluginFiles(pluginFolder(), name).isEmpty();
}

Preload::Preload()
{
    const QString name = qEnvironmentVariable(variable);
    const QDir folder = pluginFolder();
    const QStringList files = name.isEmpty() ? QStringList() : pluginFiles(folder, name);
    if (files.isEmpty())
        return;
    // The library stays loaded after the loader goes, and Qt's own loader of the plug-in finds it.
    m_thread = std::thread([path = folder.filePath(files.first())] { QPluginLoader(path).load(); });
}

Preload::~Preload()
{
    wait();
}

void Preload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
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
