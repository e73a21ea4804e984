#pragma once

#include <QObject>
#include <QQmlEngine>

// Carries taps on the rider's own alert notification ("quillmere-safety-alert") to the screens:
// every tap raises `request` by one, and the root view reacts to each change. Process-wide:
// Platform::current().shared<SafetyNotificationRouter>(); main thread only.
class SafetyNotificationRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // How many taps there were; 0 before the first.
    Q_PROPERTY(int request READ request NOTIFY requestChanged)

public:
    SafetyNotificationRouter() = default;

    static SafetyNotificationRouter &shared();
    // The shared router, handed to QML as the singleton.
    static SafetyNotificationRouter *create(QQmlEngine *, QJSEngine *);

    int request() const { return m_request; }
    // The rider tapped the own-alert notification.
    Q_INVOKABLE void notificationTapped();

Q_SIGNALS:
    void requestChanged();

private:
    int m_request = 0;
};
