#include "PluginLibraryPreloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <dlfcn.h>
#include <link.h>

#include <memory>

namespace {

// The folders the dynamic linker searches for every library: those of LD_LIBRARY_PATH and the
// system's. Libraries found only through the linker's cache are left to the plug-in's own load.
QStringList linkerFolders()
{
    QStringList folders;
    void *program = dlopen(nullptr, RTLD_LAZY);
    if (!program)
        return folders;
    Dl_serinfo size;
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        const auto buffer = std::make_unique<unsigned char[]>(size.dls_size);
        auto *info = reinterpret_cast<Dl_serinfo *>(buffer.get());
        info->dls_size = size.dls_size;
        info->dls_cnt = size.dls_cnt;
        if (dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned int i = 0; i < info->dls_cnt; ++i)
                folders.append(QFile::decodeName(info->dls_serpath[i].dls_name));
        }
    }
    dlclose(program);
    return folders;
}

// The file names of the libraries loaded now. The dynamic linker loads a library that another one
// names from a file of that name; asking it instead (dlopen with RTLD_NOLOAD) takes its lock and
// maps its cache once for every name.
QSet<QString> loadedNames()
{
    QSet<QString> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            const QString path = QFile::decodeName(info->dlpi_name);
            if (!path.isEmpty())
                static_cast<QSet<QString> *>(found)->insert(path.section(u'/', -1));
            return 0;
        },
        &names);
    return names;
}

QString findIn(const QString &name, const QStringList &folders)
{
    if (name.contains(u'/'))
        return QFileInfo::exists(name) ? name : QString();
    for (const QString &folder : folders) {
        const QString file = QDir(folder).filePath(name);
        if (QFileInfo(file).isFile())
            return file;
    }
    return {};
}

} // namespace

QStringList PluginLibraryPreloader::deepestFirst(const QString &plugin, const Lookup &lookup)
{
    QStringList order;
    QSet<QString> seen;
    const std::function<void(const QString &)> visit = [&](const QString &library) {
        const std::optional<SharedLibraryNeeds> needs = lookup.needsOf(library);
        if (!needs)
            return;
        for (const QString &name : needs->libraries) {
            if (seen.contains(name))
                continue;
            seen.insert(name);
            if (lookup.isLoaded(name))
                continue;
            const QString file = lookup.find(name, needs->folders);
            if (file.isEmpty())
                continue;
            visit(file);
            order.append(file);
        }
    };
    visit(plugin);
    return order;
}

PluginLibraryPreloader::Lookup PluginLibraryPreloader::systemLookup()
{
    return {[](const QString &path) { return readSharedLibraryNeeds(path, nullptr); },
            [loaded = loadedNames()](const QString &name) { return loaded.contains(name); },
            [system = linkerFolders()](const QString &name, const QStringList &folders) {
                return findIn(name, folders + system);
            }};
}

PluginLibraryPreloader::PluginLibraryPreloader(QString plugin)
    : m_plugin(std::move(plugin))
{
}

PluginLibraryPreloader::~PluginLibraryPreloader() = default;

void PluginLibraryPreloader::start()
{
    if (m_plugin.isEmpty() || m_thread.joinable())
        return;
    m_thread = std::jthread([plugin = m_plugin](const std::stop_token &stop) {
        for (const QString &library : deepestFirst(plugin, systemLookup())) {
            if (stop.stop_requested())
                return;
            // Kept for the life of the process, as the plug-in keeps them; one that fails to load
            // fails again, with its reason, when the plug-in is loaded.
            dlopen(QFile::encodeName(library).constData(), RTLD_LAZY | RTLD_LOCAL);
        }
    });
}

void PluginLibraryPreloader::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
