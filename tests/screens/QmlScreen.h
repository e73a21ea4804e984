#pragma once

#include <QByteArray>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlAbstractUrlInterceptor;
class QQmlEngine;
class QQmlIncubationController;

// What the QML screen tests share: one screen shown in a phone-sized window, the items a rider
// would see on it, and a click on one of them.
namespace qmlscreen {

inline constexpr int phoneWidth = 390;
inline constexpr int phoneHeight = 844;

// One screen in its own engine and window. Each show replaces the previous screen; the root item
// goes before its window and the window before the engine, the order the QML engine needs.
//
//     qmlscreen::Screen screen;
//     QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Hazards\nHazardsView {}");
//     QVERIFY(view);
//     qmlscreen::click(qmlscreen::theVisible(view, "sendButton"));
class Screen
{
public:
    Screen();
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;
    ~Screen();

    // Shows a QML document that imports what it needs (its relative names resolve against
    // `name`), or a QML file by its address, sized `height` points high, with its initial
    // properties. Null, with the component's errors as a warning, when it does not load.
    QQuickItem *showSource(const QByteArray &qml, const QVariantMap &properties = {}, int height = phoneHeight,
                           const QUrl &name = QUrl(QStringLiteral("qrc:/QmlScreenTest.qml")));
    QQuickItem *showFile(const QUrl &file, const QVariantMap &properties = {}, int height = phoneHeight);
    // Ends the shown screen, its window and its engine.
    void close();
    // From the next show on, what the screen loads in the background (asynchronous loaders, list
    // delegates ahead of the viewport) is made a slice at a time between the window's frames, as an
    // app's window makes it from the start, instead of at once.
    void incubateBetweenFrames() { m_incubation = Incubation::BetweenFrames; }
    // From the next show on, what the screen loads in the background is made only by
    // incubateStep(), a small piece at a time: a test can let a screen's part go at any point of
    // its build.
    void incubateInSteps() { m_incubation = Incubation::InSteps; }
    // From the next show on, what the screen loads in the background is made at once (the start).
    void incubateAtOnce() { m_incubation = Incubation::AtOnce; }
    // From the next show on, each engine passes the addresses it loads through `interceptor`, which
    // must outlive the screen's engines.
    void interceptUrls(QQmlAbstractUrlInterceptor *interceptor) { m_interceptor = interceptor; }
    // With incubateInSteps(): makes the next small piece (one object, binding or completion) of
    // what is loaded in the background; false when nothing is left to make.
    bool incubateStep();

    // The shown screen's root item; null before the first show and after close.
    QQuickItem *root() const { return m_root.get(); }
    QQuickWindow *window() const { return m_window.get(); }
    // The engine of the shown screen, made afresh by each show.
    QQmlEngine *engine() const { return m_engine.get(); }

private:
    // A new engine and its window, made before the screen so that the screen's own loaders start
    // with the window's incubation.
    void prepare(int height);
    QQuickItem *show(std::unique_ptr<QObject> object);

    enum class Incubation { AtOnce, BetweenFrames, InSteps };

    // Outlives the engine it serves (the engine's end lets go of it).
    std::unique_ptr<QQmlIncubationController> m_steppedIncubation;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    Incubation m_incubation = Incubation::AtOnce;
    QQmlAbstractUrlInterceptor *m_interceptor = nullptr;
};

// The visible items below `root` (not `root` itself) that `matches` accepts, in tree order. Items
// inside a hidden item are not visible; the item tree is walked, as list delegates are no QObject
// children of their list.
QList<QQuickItem *> visibleItems(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches);
// The visible items below `root` named `objectName`.
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName);
// The one visible item below `root` named `objectName`; null when there is none or more than one.
QQuickItem *theVisible(QQuickItem *root, const QString &objectName);
// The first visible item below `root` whose "text" is `text`; null when there is none.
QQuickItem *visibleWithText(QQuickItem *root, const QString &text);
// The first visible row below `root` titled `title` (an item with "title" and "subtitle", as the
// design's list rows have); null when there is none.
QQuickItem *visibleRowTitled(QQuickItem *root, const QString &title);

// The first item in the tree of `root` (itself included) that `matches` accepts, or that is named
// `objectName`, shown or not; null when there is none.
QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches);
QQuickItem *findItem(QQuickItem *root, const QString &objectName);
// Every item in the tree of `root` (itself included) named `objectName`, shown or not.
QList<QQuickItem *> allItems(QQuickItem *root, const QString &objectName);

// The shown delegate of the list view `list` (an item with an "index") that lies across the middle
// of the list's area; null when none does.
QQuickItem *delegateInTheMiddle(QQuickItem *list);

// Clicks the centre of `item` in its window with the left mouse button.
void click(QQuickItem *item);

// Whether the cursor of the text editor `editor` (a TextEdit or TextArea) lies in sight within the
// scrolling box around it: empty when it does, else what is wrong.
QString cursorOutOfSight(QQuickItem *editor);
// Gives `editor` the keyboard, types `lines` lines into it, then moves the cursor to the
// start (Ctrl+Home) and to the end (Ctrl+End): empty when the box scrolls by then and the cursor
// stayed in sight after every key, else what was wrong where.
QString typedCursorOutOfSight(QQuickItem *editor, int lines);

} // namespace qmlscreen
