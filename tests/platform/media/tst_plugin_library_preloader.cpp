#include "media/MediaBackend.h"
#include "media/PluginLibraryPreloader.h"
#include "TestRunner.h"

#include <QHash>
#include <QPluginLoader>
#include <QSet>
#include <QTest>

namespace {

// A made-up graph of libraries: "needs" lists what each names, "loaded" those already in the
// process, "missing" those the linker would not find. Files are "/lib/<name>".
struct Graph
{
    QHash<QString, QStringList> needs;
    QSet<QString> loaded;
    QSet<QString> missing;
    QSet<QString> unreadable;
    mutable QStringList foldersAsked;

    PluginLibraryPreloader::Lookup lookup() const
    {
        return {[this](const QString &path) -> std::optional<SharedLibraryNeeds> {
                    const QString name = path.section(u'/', -1);
                    if (unreadable.contains(name))
                        return std::nullopt;
                    return SharedLibraryNeeds{needs.value(name), {QStringLiteral("/runpath-of-") + name}};
                },
                [this](const QString &name) { return loaded.contains(name); },
                [this](const QString &name, const QStringList &folders) {
                    foldersAsked.append(name + u'@' + folders.join(u','));
                    return missing.contains(name) ? QString() : QStringLiteral("/lib/") + name;
                }};
    }
};

QStringList names(const QStringList &files)
{
    QStringList result;
    for (const QString &file : files)
        result.append(file.section(u'/', -1));
    return result;
}

QStringList list(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

class PluginLibraryPreloaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every library comes after all it needs, once, and only what is not loaded yet; a library that
    // cannot be found is left to its dependant's load.
    void ordersLibrariesDeepestFirst_data()
    {
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("unreadable");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("chain") << list("plugin>a a>b b>c") << list("") << list("") << list("") << list("c b a");
        QTest::newRow("diamond") << list("plugin>a plugin>b a>c b>c c>d") << list("") << list("") << list("")
                                 << list("d c a b");
        QTest::newRow("loaded ones and theirs are skipped")
            << list("plugin>a plugin>b a>core b>c core>libc") << list("core") << list("") << list("") << list("a c b");
        QTest::newRow("a missing one is left with what it needs")
            << list("plugin>a a>gone gone>deep plugin>b") << list("") << list("gone") << list("") << list("a b");
        QTest::newRow("an unreadable one is loaded alone") << list("plugin>a a>b") << list("") << list("")
                                                           << list("a") << list("a");
        QTest::newRow("a cycle ends") << list("plugin>a a>b b>a") << list("") << list("") << list("") << list("b a");
        QTest::newRow("nothing to load") << list("plugin>a") << list("a") << list("") << list("") << list("");
    }

    void ordersLibrariesDeepestFirst()
    {
        QFETCH(QStringList, edges);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, unreadable);
        QFETCH(QStringList, order);
        Graph graph;
        for (const QString &edge : edges)
            graph.needs[edge.section(u'>', 0, 0)].append(edge.section(u'>', 1));
        graph.loaded = QSet<QString>(loaded.cbegin(), loaded.cend());
        graph.missing = QSet<QString>(missing.cbegin(), missing.cend());
        graph.unreadable = QSet<QString>(unreadable.cbegin(), unreadable.cend());
        QCOMPARE(names(PluginLibraryPreloader::deepestFirst(QStringLiteral("/plugins/plugin"), graph.lookup())), order);
    }

    // A library is looked for in the folders that the library naming it gives.
    void looksInTheNamingLibrarysFolders()
    {
        Graph graph;
        graph.needs[QStringLiteral("plugin")] = list("a");
        graph.needs[QStringLiteral("a")] = list("b");
        PluginLibraryPreloader::deepestFirst(QStringLiteral("/plugins/plugin"), graph.lookup());
        QCOMPARE(graph.foldersAsked, list("a@/runpath-of-plugin b@/runpath-of-a"));
    }

    // On this machine's media plug-in: once the preloader is done, nothing beneath the plug-in is
    // left to load, and Qt's own load of the plug-in finds them in place.
    void loadsEverythingBeneathTheMediaPlugin()
    {
        const QString plugin = MediaBackend::pluginFile(QStringLiteral("ffmpeg"));
        if (plugin.isEmpty())
            QSKIP("Qt's FFmpeg media plug-in is not installed");
        const QStringList before = PluginLibraryPreloader::deepestFirst(plugin, PluginLibraryPreloader::systemLookup());
        QVERIFY2(before.size() > 10, qPrintable(before.join(u' ')));

        PluginLibraryPreloader preloader(plugin);
        preloader.start();
        preloader.wait();
        QCOMPARE(PluginLibraryPreloader::deepestFirst(plugin, PluginLibraryPreloader::systemLookup()), QStringList());
        QPluginLoader loader(plugin);
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(PluginLibraryPreloaderTest)
#include "tst_plugin_library_preloader.moc"
