#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>

// Whether this machine can show the app's file picker (FilePickerDialog.qml), whose page imports a
// QML module that a Qt installation may lack: before the picker opens, the modules it imports are
// loaded once into the engine, and a picker that could not load is reported instead of opened.
// QML's singleton FileDialogSupport; main thread only.
class FileDialogSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The modules the picker imports that a Qt installation may lack.
    static QStringList pickerModules();

    explicit FileDialogSupport(QQmlEngine *engine);
    static FileDialogSupport *create(QQmlEngine *engine, QJSEngine *);

    // The picker can be shown; decided once per engine and list of modules.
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
