#pragma once

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include <vector>

class QQmlComponent;

// The types of the QML files that Loaders take by their address at run time, loaded on Qt's QML
// loader thread in the background and kept for the engine's life. A Loader that asks for a file
// Qt has not loaded makes the UI thread wait for that thread: a synchronous one until the loader
// thread has worked through the file and everything queued before it, an asynchronous one at least
// for the loader's lock. A busy phone may not run that thread for seconds. A Loader given a file
// whose type is loaded and kept takes it from the engine's cache without waiting for anything.
//
// Each part of the app names the files it loads by their address once (announce()); an engine
// starts loading all of them, one request each, once the window has shown its first frame. A
// Loader hands its setSource to whenLoaded(): called at once while the type is loaded, and
// otherwise from the event loop once it is, with the UI thread free meanwhile. A type that fails
// to load is handed over all the same, so that the Loader meets and reports the error itself.
//
//     Loader {
//         id: page
//         Component.onCompleted: ScreenTypes.whenLoaded(page, file, () => page.setSource(file, {uid: uid}))
//     }
class ScreenTypes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The engine's instance, made on first use; it ends with the engine.
    static ScreenTypes &of(QQmlEngine &engine);
    static ScreenTypes *create(QQmlEngine *engine, QJSEngine *);

    // Names a file that a Loader takes by its address at run time, for every engine of the process.
    static void announce(const QUrl &file);

    // Starts loading every announced file of this build that is neither loaded nor loading, without
    // waiting.
    void loadAnnounced();

    // Calls `then` (without arguments) once the type of `file` is loaded: before returning when it
    // is, else once it is, provided `asker` is still there in a living context. An empty address
    // is handed over at once.
    Q_INVOKABLE void whenLoaded(QObject *asker, const QUrl &file, const QJSValue &then);

    // Whether the type of `file` is loaded (or failed to) and kept.
    bool isLoaded(const QUrl &file) const;
    // Whether this is asking Qt's loader for a file just now (in the background): a URL interceptor
    // tells the engine's requests made here from those made elsewhere on the UI thread by it.
    bool isRequesting() const { return m_requesting; }

private:
    explicit ScreenTypes(QQmlEngine &engine);

    struct Waiting
    {
        QPointer<QObject> asker;
        QJSValue then;
    };

    // The file's component, asked for in the background when it was not yet.
    QQmlComponent &request(const QUrl &file);
    void finished(const QUrl &file);
    static void call(const Waiting &waiting);

    QQmlEngine &m_engine;
    QHash<QUrl, QQmlComponent *> m_types;
    QHash<QUrl, std::vector<Waiting>> m_waiting;
    bool m_requesting = false;
};
