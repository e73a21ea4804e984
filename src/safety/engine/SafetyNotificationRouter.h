#pragma once

#include <QObject>
#include <QQmlEngine>

// Carries taps on the rider's own alert notification ("quillmere-safety-alert") to the screens:
// every tap raises `request` by one, and the root view reacts to each change. Process-wide:
// Platform::current().shared<SafetyNotificationRouter>(); main thread only.
class SafetyNotificationRouter : public QObject
{
    Q_OBJECT
    // How many taps there were; 0 before the first.
    Q_PROPERTY(int request READ request NOTIFY requestChanged)

public:
    SafetyNotificationRouter() = default;

    static SafetyNotificationRouter &shared();

    int request() const { return m_request; }
    // The rider tapped the own-alert notification.
    Q_INVOKABLE void notificationTapped();

Q_SIGNALS:
    void requestChanged();

private:
    int m_request = 0;
};

// QML's singleton SafetyNotificationRouter is the platform's shared one; without this wrapper
// Qt 6.4 would build a second one with the default constructor.
struct SafetyNotificationRouterSingleton
{
    Q_GADGET
    QML_FOREIGN(SafetyNotificationRouter)
    QML_NAMED_ELEMENT(SafetyNotificationRouter)
    QML_SINGLETON

public:
    // The shared instance, owned by the platform (not by the QML engine).
    static SafetyNotificationRouter *create(QQmlEngine *, QJSEngine *);
};
