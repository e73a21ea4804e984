#pragma once

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

// One account screen (or a small QML scene) shown in an offscreen window, driven the way a rider
// would: taps at the centre of named items, typing into focused fields.
class ScreenDriver
{
public:
    ScreenDriver();
    ~ScreenDriver();

    // Loads a QML file of the accounts module ("LoginView") with initial properties; false with
    // the component's errors in `error()` when it does not load.
    bool load(const QString &screen, const QVariantMap &properties = {});
    // Loads QML source text that imports the modules itself.
    bool loadSource(const QByteArray &source);

    QQuickItem *root() const { return m_root.get(); }
    QQuickWindow &window() { return *m_window; }
    const QString &error() const { return m_error; }

    // The first visible item named `path` anywhere in the window (sheets included); a path
    // "registerView/emailField" looks for the second name inside the first.
    QQuickItem *find(const QString &path) const;
    // Taps the centre of the item at `path`; false when there is no such visible item.
    bool tap(const QString &path);
    // Gives the field at `path` the focus and types `text` (Latin-1) into it.
    bool type(const QString &path, const QString &text);

private:
    bool show(std::unique_ptr<QObject> object);

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    QString m_error;
};
