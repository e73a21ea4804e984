/*
 * Loads one QML screen or scene into a phone-sized window and lets tests reach its items by name.
 * load() and loadSource() both end in show(), which takes ownership of the created item and waits
 * until the window can receive input. tap() and type() resolve their target through find() on each
 * call, so nothing is cached between steps. A failed load returns false and leaves its reason in
 * m_error, which a later success does not clear.
 */
#include "ScreenDriver.h"

#include <QQmlComponent>
#include <QTest>

namespace {

// Depth-first search that includes `item` itself. A hidden item ends the search of its whole
// branch, so nothing inside a closed sheet is found.
QQuickItem *findVisible(QQuickItem *item, const QString &objectName)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

ScreenDriver::ScreenDriver() : m_window(std::make_unique<QQuickWindow>())
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_window->resize(390, 844);
}

ScreenDriver::~ScreenDriver()
{
    // The root goes before the window whose content item is its visual parent. The engine is
    // declared first, so it outlives both.
    m_root.reset();
    m_window.reset();
}

bool ScreenDriver::load(const QString &screen, const QVariantMap &properties)
{
    QQmlComponent component(
        &m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Accounts/screens/qml/%1.qml").arg(screen)));
    if (!component.isReady()) {
        m_error = component.errorString();
        return false;
    }
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object) {
        m_error = component.errorString();
        return false;
    }
    return show(std::move(object));
}

bool ScreenDriver::loadSource(const QByteArray &source)
{
    QQmlComponent component(&m_engine);
    component.setData(source, QUrl(QStringLiteral("qrc:/AccountsTestScene.qml")));
    if (!component.isReady()) {
        m_error = component.errorString();
        return false;
    }
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        m_error = component.errorString();
        return false;
    }
    return show(std::move(object));
}

bool ScreenDriver::show(std::unique_ptr<QObject> object)
{
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item) {
        m_error = QStringLiteral("not a visual item");
        return false;
    }
    // Ownership moves from the QObject pointer to m_root, which deletes any root loaded earlier. A
    // non-visual object returned above instead, leaving the earlier root in place.
    object.release();
    m_root.reset(item);
    item->setParentItem(m_window->contentItem());
    item->setSize(m_window->size());
    m_window->show();
    m_window->requestActivate();
    return QTest::qWaitForWindowExposed(m_window.get()) && QTest::qWaitForWindowActive(m_window.get());
}

QQuickItem *ScreenDriver::find(const QString &path) const
{
    QQuickItem *item = m_window->contentItem();
    for (const QString &name : path.split(QLatin1Char('/'))) {
        QQuickItem *found = nullptr;
        // Each step starts at the children, so an item never matches as its own descendant: "a/a"
        // needs two nested items.
        for (QQuickItem *child : item->childItems()) {
            if ((found = findVisible(child, name)))
                break;
        }
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

bool ScreenDriver::tap(const QString &path)
{
    QQuickItem *item = find(path);
    if (!item)
        return false;
    // The centre is mapped to scene coordinates because the click is sent to the window, not to
    // the item.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool ScreenDriver::type(const QString &path, const QString &text)
{
    QQuickItem *item = find(path);
    if (!item)
        return false;
    item->forceActiveFocus();
    // Keys go to the window, so without this check the text could land in whichever item holds the
    // focus.
    if (!item->hasActiveFocus())
        return false;
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
    return true;
}
