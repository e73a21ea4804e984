#include "ScreenRenderer.h"

#include "testing/TestPlatform.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace {

// Lets bindings, image loads and animations that start at once settle before the picture is taken,
// waiting for events rather than polling for them.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

QImage ScreenRenderer::render(const ScreenEntry &entry, const QString &language, bool dark, QString *error)
{
    TestPlatform platform = TestPlatform::install();
    platform.setLanguage(language);
    platform.setDark(dark);
    RenderContext context{platform, language, dark};
    const QVariantMap properties = entry.prepare ? entry.prepare(context) : QVariantMap{};

    QImage image;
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
            item->setParentItem(window.contentItem());
            item->setSize(entry.size);
            window.show();
            settle(150);
            image = window.grabWindow();
            if (image.isNull())
                *error = QStringLiteral("the window could not be grabbed");
            window.hide();
        }
    }
    Platform::uninstall();
    return image;
}
