#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>

// Whether this machine can show the desktop's file dialog. Where the platform offers no native
// dialog, Qt Quick Dialogs fall back to one written in QML, and Qt 6.4 crashes when that fallback
// cannot load (a QML module it imports is not installed): so before a dialog opens, the modules the
// fallback imports are loaded once into the engine, and a dialog that could not load is reported
// instead of opened. QML's singleton FileDialogSupport; main thread only.
class FileDialogSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The modules the fallback dialog imports that a Qt installation may lack.
    static QStringList fallbackModules();

    explicit FileDialogSupport(QQmlEngine *engine);
    static FileDialogSupport *create(QQmlEngine *engine, QJSEngine *);

    // The dialog can be shown; decided once per engine and list of modules.
    Q_INVOKABLE bool canOpen();
    // What the rider is told when it cannot, in the device's language.
    Q_INVOKABLE QString unavailableText() const;
    // The files a test chose for the next open() (FilePickerScript), taken; empty when none was.
    Q_INVOKABLE QList<QUrl> takeScriptedChoice();

private:
    QQmlEngine *m_engine;
    QStringList m_checkedModules;
    bool m_checked = false;
    bool m_available = false;
};
