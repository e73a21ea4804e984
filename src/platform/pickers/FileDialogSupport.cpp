#include "FileDialogSupport.h"

#include "FilePickerScript.h"
#include "PickedPhoto.h"

#include "Platform.h"
#include "device/DeviceLocale.h"

#include "components/ScreenTypes.h"

#include <QCoreApplication>
#include <QQmlComponent>

namespace {

// The picker's sheet, loaded by its address when the picker first opens, is loaded ahead.
void announcePickerSheet()
{
    ScreenTypes::announce(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Pickers/FilePickerSheet.qml")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(announcePickerSheet)

QStringList FileDialogSupport::pickerModules()
{
    // None since the list of a folder is the app's own model; the check stays for the one a
    // platform adds.
    return {};
}

FileDialogSupport::FileDialogSupport(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

FileDialogSupport *FileDialogSupport::create(QQmlEngine *engine, QJSEngine *)
{
    return new FileDialogSupport(engine);
}

bool FileDialogSupport::canOpen()
{
    const QStringList modules = PhotoPicker::current().dialogModules();
    if (m_checked && m_checkedModules == modules)
        return m_available;
    // Nothing to check: no probe, which the UI thread would compile waiting for Qt's loader thread.
    if (modules.isEmpty())
        return true;
    QString probe;
    for (const QString &module : modules)
        probe += QLatin1String("import ") + module + QLatin1Char('\n');
    probe += QLatin1String("import QtQml\nQtObject {}\n");
    // A module that cannot be imported makes the component an error, which is kept, not printed.
    QQmlComponent component(m_engine);
    component.setData(probe.toUtf8(), QUrl());
    m_available = component.isReady();
    m_checked = true;
    m_checkedModules = modules;
    return m_available;
}

QString FileDialogSupport::unavailableText() const
{
    return Platform::current().locale().isGerman()
               ? QStringLiteral("Die Dateiauswahl kann auf diesem Gerät nicht geöffnet werden: Ein Systembaustein fehlt.")
               : QStringLiteral("The file picker cannot open on this device: a system component is missing.");
}

QList<QUrl> FileDialogSupport::takeScriptedChoice()
{
    return FilePickerScript::current().takeNext();
}

#include "moc_FileDialogSupport.cpp"
