/*
 * Builds one QML screen at a time in a fresh engine and window, and finds, clicks and types into
 * its items. Both ways to show a screen run prepare(), which ends the previous screen, then
 * created(), then show(), which takes ownership of the root and places it in the window. close()
 * takes all this down again in a fixed order. The free functions keep no state: they walk the item
 * tree below whatever item the caller passes, so they also work on part of a screen.
 */
#include "QmlScreen.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace qmlscreen {

namespace {

// Appends a match before going into its children, which gives tree order. `item` itself is never
// tested, and a match does not end the descent, so nested matches are all found.
void collectVisible(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (matches(child))
            found.append(child);
        collectVisible(child, matches, found);
    }
}

void collectAll(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
{
    if (item->objectName() == objectName)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectAll(child, objectName, found);
}

std::unique_ptr<QObject> created(QQmlComponent &component, const QVariantMap &properties)
{
    // The smart pointer keeps ownership until show() accepts the object as its root, so an object
    // of the wrong kind is deleted on the way out.
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

} // namespace

Screen::Screen() = default;

Screen::~Screen()
{
    close();
}

void Screen::close()
{
    // The root's items still use the window and the engine, so they go first. Resetting an empty
    // pointer does nothing, which lets close() run before the first show and twice in a row.
    m_root.reset();
    // A picture's texture is freed at the end of the window's next frame once the picture is let go
    // of; the window's end does not free it (Qt 6.4), and it stays allocated until the process ends.
    // So what the screen let go of without deleting it at once (a Loader's item, objects only the
    // engine's garbage held) goes first, and the window draws one last frame before it goes.
    if (m_engine) {
        // The collection may only schedule deletions, so the deferred ones are sent right after
        // it; otherwise they would still be pending when the last frame is drawn.
        m_engine->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (m_window && m_window->isVisible())
        m_window->grabWindow();
    m_window.reset();
    m_engine.reset();
}

QQuickItem *Screen::showSource(const QByteArray &qml, const QVariantMap &properties, int height, const QUrl &name)
{
    prepare(height);
    QQmlComponent component(m_engine.get());
    component.setData(qml, name);
    return show(created(component, properties));
}

QQuickItem *Screen::showFile(const QUrl &file, const QVariantMap &properties, int height)
{
    prepare(height);
    QQmlComponent component(m_engine.get(), file);
    return show(created(component, properties));
}

bool Screen::incubateStep()
{
    QQmlIncubationController *controller = m_engine ? m_engine->incubationController() : nullptr;
    // A controller from an earlier stepped show can still exist after the mode has changed, so the
    // engine must be using that very one. The window's own controller is never stepped here.
    if (!controller || controller != m_steppedIncubation.get() || controller->incubatingObjectCount() == 0)
        return false;
    // No time at all: the engine makes one piece and then finds its time has run out.
    controller->incubateFor(0);
    // The call that makes the last piece already returns false: work that takes three calls gives
    // true, true, false. A loop on the result therefore still builds everything.
    return controller->incubatingObjectCount() > 0;
}

void Screen::prepare(int height)
{
    close();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (m_interceptor)
        m_engine->addUrlInterceptor(m_interceptor);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(phoneWidth, height);
    // With AtOnce neither branch runs. The engine then has no controller, and QML completes
    // asynchronous work synchronously.
    if (m_incubation == Incubation::BetweenFrames) {
        m_engine->setIncubationController(m_window->incubationController());
    } else if (m_incubation == Incubation::InSteps) {
        // close() has already ended the engine that used the previous controller, so replacing it
        // leaves no engine with a dangling pointer.
        m_steppedIncubation = std::make_unique<QQmlIncubationController>();
        m_engine->setIncubationController(m_steppedIncubation.get());
    }
}

QQuickItem *Screen::show(std::unique_ptr<QObject> object)
{
    auto *item = qobject_cast<QQuickItem *>(object.get());
    // A null object stays silent here because created() has already printed the component's
    // errors.
    if (!item) {
        if (object)
            qWarning("the screen is no visual item");
        return nullptr;
    }
    // Ownership moves to m_root only once the cast has succeeded. setParentItem() sets just the
    // visual parent, so m_root stays the only owner.
    object.release();
    m_root.reset(item);
    item->setParentItem(m_window->contentItem());
    item->setSize(m_window->size());
    m_window->show();
    return item;
}

QList<QQuickItem *> visibleItems(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    QList<QQuickItem *> found;
    if (root)
        collectVisible(root, matches, found);
    return found;
}

QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName)
{
    return visibleItems(root, [&objectName](QQuickItem *item) { return item->objectName() == objectName; });
}

QQuickItem *theVisible(QQuickItem *root, const QString &objectName)
{
    const QList<QQuickItem *> found = visibleItems(root, objectName);
    return found.size() == 1 ? found.first() : nullptr;
}

QQuickItem *delegateInTheMiddle(QQuickItem *list)
{
    // `contentY` is how far the list is scrolled, so this is the middle in content coordinates,
    // the same ones the delegates' y uses: scrolled to 300 and 800 high gives 700, which a
    // delegate from 640 to 720 covers.
    const double middle = list->property("contentY").toDouble() + list->height() / 2;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *item : content ? content->childItems() : QList<QQuickItem *>()) {
        // The lower bound counts and the upper does not, so a middle exactly on the border of two
        // delegates picks the lower one. Children without an "index" are passed over.
        if (item->isVisible() && item->property("index").isValid() && item->y() <= middle
            && middle < item->y() + item->height())
            return item;
    }
    return nullptr;
}

QQuickItem *visibleWithText(QQuickItem *root, const QString &text)
{
    const QList<QQuickItem *> found =
        visibleItems(root, [&text](QQuickItem *item) { return item->property("text").toString() == text; });
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *visibleRowTitled(QQuickItem *root, const QString &title)
{
    const QList<QQuickItem *> found = visibleItems(root, [&title](QQuickItem *item) {
        // A heading may carry the same title, so the "subtitle" property must exist; an empty one
        // still counts.
        return item->property("title").toString() == title && item->property("subtitle").isValid();
    });
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    if (!root)
        return nullptr;
    if (matches(root))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    return findItem(root, [&objectName](QQuickItem *item) { return item->objectName() == objectName; });
}

QList<QQuickItem *> allItems(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (root)
        collectAll(root, objectName, found);
    return found;
}

void click(QQuickItem *item)
{
    Q_ASSERT(item && item->window());
    // Scene coordinates are the window's: an item at 100, 200 sized 60 by 40 is clicked at 130,
    // 220. The window delivers the click, so another item lying over that point can receive it
    // instead.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QString cursorOutOfSight(QQuickItem *editor)
{
    QQuickItem *box = editor->parentItem();
    while (box && !box->inherits("QQuickFlickable"))
        box = box->parentItem();
    if (!box)
        return QStringLiteral("no scrolling box holds the editor");
    // The mapping takes the scroll position into account: a cursor from 500 to 520 in an editor at
    // the top of the content, scrolled by 400, lies from 100 to 120 in the box. Only the vertical
    // position is checked.
    const QRectF cursor = editor->mapRectToItem(box, editor->property("cursorRectangle").toRectF());
    // Half a point of rounding either way.
    if (cursor.top() < -0.5 || cursor.bottom() > box->height() + 0.5)
        return QStringLiteral("the cursor spans %1 to %2 in a box %3 high")
            .arg(cursor.top())
            .arg(cursor.bottom())
            .arg(box->height());
    return {};
}

QString typedCursorOutOfSight(QQuickItem *editor, int lines)
{
    QQuickWindow *window = editor->window();
    window->requestActivate();
    editor->forceActiveFocus();
    // Active focus needs an active window, and activation arrives through events, so the wait has
    // to process them.
    if (!QTest::qWaitFor([editor] { return editor->hasActiveFocus(); }))
        return QStringLiteral("the editor never took the keyboard");
    for (int line = 1; line <= lines; ++line) {
        if (line > 1)
            QTest::keyClick(window, Qt::Key_Return);
        for (const char key : QByteArray("Zeile ") + QByteArray::number(line))
            QTest::keyClick(window, key);
        if (const QString wrong = cursorOutOfSight(editor); !wrong.isEmpty())
            return QStringLiteral("after line %1: %2").arg(line).arg(wrong);
    }
    // The checks above have already proved that a scrolling box exists, which is why this loop has
    // no null test. That holds only when `lines` is at least 1.
    QQuickItem *box = editor->parentItem();
    while (!box->inherits("QQuickFlickable"))
        box = box->parentItem();
    // If everything fits, the cursor could never leave the box and the checks would prove nothing,
    // so this counts as a failure.
    if (box->property("contentHeight").toReal() <= box->height())
        return QStringLiteral("the box holds all %1 lines without scrolling").arg(lines);
    QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
    if (const QString wrong = cursorOutOfSight(editor); !wrong.isEmpty())
        return QStringLiteral("after Ctrl+Home: ") + wrong;
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    if (const QString wrong = cursorOutOfSight(editor); !wrong.isEmpty())
        return QStringLiteral("after Ctrl+End: ") + wrong;
    return {};
}

} // namespace qmlscreen
