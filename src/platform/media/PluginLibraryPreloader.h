#pragma once

#include "SharedLibraryNeeds.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

// Loads the libraries beneath a plug-in ahead of it, on a thread of its own, so that the thread
// that later loads the plug-in finds them in place. Loading a library holds the dynamic linker's
// lock until the library and all it needs are mapped, relocated and initialised, and no other
// thread can load a library meanwhile. Qt's FFmpeg media plug-in needs some ninety libraries that
// nothing else loads (80 ms on an idle machine, several hundred on a busy one), and Qt loads it on
// the main thread when the first player is made, as the feed opens. Loaded here one library per
// call, those the others need first, the lock is held for one library at a time.
class PluginLibraryPreloader
{
public:
    // How libraries are found; the tests give a graph of their own.
    struct Lookup
    {
        std::function<std::optional<SharedLibraryNeeds>(const QString &path)> needsOf;
        // Whether a library of that name is loaded already.
        std::function<bool(const QString &name)> isLoaded;
        // The file of the library `name` needed by a library that names `folders`; empty when not found.
        std::function<QString(const QString &name, const QStringList &folders)> find;
    };

    // The files of the libraries beneath `plugin` that are not loaded yet, each after those it
    // needs; the plug-in itself is left to its loader. A library that cannot be found or read is
    // left out with what it needs: loading its dependant loads it.
    static QStringList deepestFirst(const QString &plugin, const Lookup &lookup);

    // The dynamic linker's way of finding libraries, and the libraries loaded when it is called.
    static Lookup systemLookup();

    // Does nothing for an empty `plugin`.
    explicit PluginLibraryPreloader(QString plugin);
    // Stops after the library being loaded, and waits for that one.
    ~PluginLibraryPreloader();

    PluginLibraryPreloader(const PluginLibraryPreloader &) = delete;
    PluginLibraryPreloader &operator=(const PluginLibraryPreloader &) = delete;

    void start();
    // Waits until every library is loaded (or the thread was never started).
    void wait();

private:
    QString m_plugin;
    std::jthread m_thread;
};
