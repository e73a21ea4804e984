#include "ScreenTypes.h"

#include "core/FirstFrameGate.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlFile>
#include <QThread>

namespace {

QList<QUrl> &announcedFiles()
{
    static QList<QUrl> files;
    return files;
}

} // namespace

ScreenTypes::ScreenTypes(QQmlEngine &engine) : QObject(&engine), m_engine(engine)
{
    // The first frame needs none of these files: loading them waits until it has been shown.
    FirstFrameGate::app().whenOpen(this, [this] { loadAnnounced(); });
}

ScreenTypes &ScreenTypes::of(QQmlEngine &engine)
{
    Q_ASSERT(QThread::currentThread() == engine.thread());
    if (auto *types = engine.findChild<ScreenTypes *>(QString(), Qt::FindDirectChildrenOnly))
        return *types;
    return *new ScreenTypes(engine);
}

ScreenTypes *ScreenTypes::create(QQmlEngine *engine, QJSEngine *)
{
    ScreenTypes *types = &of(*engine);
    // The engine's child, also for C++ that asks for it before QML does.
    QJSEngine::setObjectOwnership(types, QJSEngine::CppOwnership);
    return types;
}

void ScreenTypes::announce(const QUrl &file)
{
    if (!file.isEmpty() && !announcedFiles().contains(file))
        announcedFiles().append(file);
}

void ScreenTypes::loadAnnounced()
{
    for (const QUrl &file : announcedFiles()) {
        // A part may name a file of another that this build lacks; the Loader that asks for it says so.
        const QString path = QQmlFile::urlToLocalFileOrQrc(file);
        if (!path.isEmpty() && QFile::exists(path))
            request(file);
    }
}

bool ScreenTypes::isLoaded(const QUrl &file) const
{
    const QQmlComponent *component = m_types.value(file);
    return component && !component->isLoading();
}

void ScreenTypes::whenLoaded(QObject *asker, const QUrl &file, const QJSValue &then)
{
    if (file.isEmpty() || !request(file).isLoading()) {
        call({asker, then});
        return;
    }
    m_waiting[file].push_back({asker, then});
}

QQmlComponent &ScreenTypes::request(const QUrl &file)
{
    if (QQmlComponent *known = m_types.value(file))
        return *known;
    // Asynchronous: the request is handed to the loader thread, and its end comes as an event.
    m_requesting = true;
    auto *component = new QQmlComponent(&m_engine, file, QQmlComponent::Asynchronous, this);
    m_requesting = false;
    m_types.insert(file, component);
    if (component->isLoading()) {
        connect(component, &QQmlComponent::statusChanged, this, [this, file](QQmlComponent::Status status) {
            if (status != QQmlComponent::Loading)
                finished(file);
        });
    }
    return *component;
}

void ScreenTypes::finished(const QUrl &file)
{
    const std::vector<Waiting> waiting = m_waiting.take(file);
    for (const Waiting &each : waiting)
        call(each);
}

void ScreenTypes::call(const Waiting &waiting)
{
    // An item that went while its file loaded (a page popped, a list's delegate let go) builds nothing.
    QQmlContext *context = waiting.asker ? qmlContext(waiting.asker) : nullptr;
    if (!context || !context->isValid() || !waiting.then.isCallable())
        return;
    const QJSValue result = waiting.then.call();
    if (result.isError())
        qWarning("%s:%s: %s", qPrintable(result.property(QStringLiteral("fileName")).toString()),
                 qPrintable(result.property(QStringLiteral("lineNumber")).toString()), qPrintable(result.toString()));
}

#include "moc_ScreenTypes.cpp"
