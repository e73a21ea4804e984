#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every warning the QML engine and the screens print while it lives (the "qml" and "js"
// categories, messages about a QML file or a component, binding loops, and the engine's note that a
// background build lost its objects), except a short list of reviewed ones, so that a journey fails
// on a screen that warns. Installed over the test framework's own handler, which still logs
// everything.
class QmlMessageGuard
{
public:
    QmlMessageGuard();
    QmlMessageGuard(const QmlMessageGuard &) = delete;
    QmlMessageGuard &operator=(const QmlMessageGuard &) = delete;
    ~QmlMessageGuard();

    // The offending messages since the start or the last take, oldest first; taking empties the list.
    QStringList take();
    // Counts `offence`, found by other means than a message, as one.
    void add(const QString &offence);

private:
    // Whether a message of `type` in `category` about `file` counts as a QML warning that is not
    // excused.
    static bool offends(QtMsgType type, const char *category, const char *file, const QString &message);
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    QMutex m_mutex;
    QStringList m_offences;
};
