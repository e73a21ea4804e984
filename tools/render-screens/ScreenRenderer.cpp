#include "ScreenRenderer.h"

#include "theme/QMPalette.h"

#include "core/WorkerPool.h"
#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// A tall picture stops here: a list that pages without end must not make an endless one.
constexpr int maximumPictureHeight = 8000;
// A picture that takes longer than this is drawn as it is then (loading).
constexpr int picturesTimeoutMs = 4000;
// Image.Loading of Qt Quick's images (their status enumeration is not public C++).
constexpr int imageLoadingStatus = 2;
// Loader.Loading, likewise.
constexpr int loaderLoadingStatus = 2;

// Lets bindings, image loads and animations that start at once settle before the picture is taken,
// waiting for events rather than polling for them.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until `window` has drawn a frame (or a moment has passed).
void drawOneMoreFrame(QQuickWindow &window)
{
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::afterRendering, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
}

template<typename Visit>
void forEachVisibleItem(QQuickItem *item, const Visit &visit)
{
    if (!item->isVisible())
        return;
    visit(item);
    for (QQuickItem *child : item->childItems())
        forEachVisibleItem(child, visit);
}

// How much taller the screen must be for its vertically scrolling views to show all they hold.
qreal hiddenContentHeight(QQuickItem *root)
{
    qreal hidden = 0;
    forEachVisibleItem(root, [&hidden](QQuickItem *item) {
        if (!item->inherits("QQuickFlickable"))
            return;
        const qreal content = item->property("contentHeight").toReal() + item->property("topMargin").toReal()
            + item->property("bottomMargin").toReal();
        hidden = std::max(hidden, content - item->height());
    });
    return hidden;
}

// Whether a visible picture is still on its way: an image loading from its source, a sticker
// picture whose address is being looked up, downloaded or decoded, a part of the screen that a
// loader builds in the background (the root view's gate), or a launch scene frame being painted.
bool picturesLoading(QQuickItem *root)
{
    bool loading = false;
    forEachVisibleItem(root, [&loading](QQuickItem *item) {
        if (item->inherits("QQuickImageBase"))
            loading = loading || item->property("status").toInt() == imageLoadingStatus;
        else if (item->inherits("QQuickLoader"))
            loading = loading || item->property("status").toInt() == loaderLoadingStatus;
        else if (item->inherits("RemoteStickerImage"))
            loading = loading || item->property("status").toString() == QLatin1String("waiting");
        else if (item->inherits("SplashCanvas"))
            loading = loading || item->property("drawing").toBool();
    });
    return loading;
}

// Waits, for a bounded time, until the pictures the screen fetches have arrived.
void settlePictures(QQuickItem *root)
{
    QDeadlineTimer deadline(picturesTimeoutMs);
    bool waited = false;
    for (; picturesLoading(root) && !deadline.hasExpired(); waited = true)
        settle(50);
    // What arrived settles as the screen did at first: its bindings, animations and canvases.
    if (waited)
        settle(150);
}

bool isButton(QQuickItem *item)
{
    const QVariant role = QQmlProperty(item, QStringLiteral("Accessible.role"), qmlContext(item)).read();
    return role.isValid() && role.toInt() == QAccessible::Button;
}

QList<ElidedText> elidedTexts(QQuickItem *root)
{
    QList<ElidedText> found;
    forEachVisibleItem(root, [&found](QQuickItem *item) {
        if (!item->inherits("QQuickText") || !item->property("truncated").toBool())
            return;
        ElidedText elided{item->property("text").toString(), false};
        for (QQuickItem *up = item; up && !elided.inButton; up = up->parentItem())
            elided.inButton = isButton(up);
        found.append(elided);
    });
    return found;
}

} // namespace

RenderOutcome ScreenRenderer::render(const ScreenEntry &entry, const QString &language, bool dark, Height height,
                                     QString *error)
{
    TestPlatform platform = TestPlatform::install();
    platform.setLanguage(language);
    platform.setDark(dark);
    if (!m_palette.isEmpty())
        platform.settings->setValue(QString::fromLatin1(QMPalette::settingKey), m_palette);
    RenderContext context{platform, language, dark};
    RenderOutcome outcome;
    QVariantMap properties;
    // A fixture that fails (a task of its platform that did not end in time) fails this picture, named,
    // rather than the whole share without a name.
    try {
        if (entry.prepare)
            properties = entry.prepare(context);
    } catch (const std::exception &failure) {
        *error = QStringLiteral("its fixture failed: ") + QString::fromUtf8(failure.what());
        return outcome;
    }
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickWindow window;
        window.resize(entry.size);
        window.setColor(dark ? Qt::black : Qt::white);

        QQmlComponent component(&engine, entry.qml);
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        auto *item = qobject_cast<QQuickItem *>(object.get());
        if (!item) {
            *error = component.isError() ? component.errorString()
                                         : QStringLiteral("%1 is not a visual item").arg(entry.qml.toString());
        } else {
            const QSize inner = entry.size - QSize(2 * entry.padding, 2 * entry.padding);
            item->setParentItem(window.contentItem());
            item->setPosition(QPointF(entry.padding, entry.padding));
            item->setSize(inner);
            window.show();
            settle(150);
            // Work the screen handed to worker threads (a picked photo being decoded) ends, and its
            // result reaches the screen, before the picture is taken.
            if (workerPool().waitForDone(picturesTimeoutMs))
                settle(100);
            settlePictures(item);
            outcome.scrolls = hiddenContentHeight(item) >= 1;
            outcome.elided = elidedTexts(item);
            // Growing the screen can move what its layouts hold: grow until nothing is hidden.
            for (int round = 0; height == Height::FullContent && round < 4; ++round) {
                const qreal hidden = hiddenContentHeight(item);
                if (hidden < 1 || window.height() >= maximumPictureHeight)
                    break;
                const int grown = std::min(maximumPictureHeight, window.height() + int(std::ceil(hidden)));
                window.resize(entry.size.width(), grown);
                item->setHeight(grown - 2 * entry.padding);
                settle(100);
            }
            outcome.image = window.grabWindow();
            if (outcome.image.isNull())
                *error = QStringLiteral("the window could not be grabbed");
            else
                outcome.contrasts = measureContrasts(item, outcome.image);
            // The screen goes while the window still draws: the scene graph releases what its items
            // held (the textures of their pictures) only at its next frame, which a hidden window
            // never draws.
            object.reset();
            drawOneMoreFrame(window);
            window.hide();
        }
    }
    Platform::uninstall();
    return outcome;
}
