#include "../ScreenRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {
namespace SCREENS_FILE {

const QUrl pickerPage(QStringLiteral("qrc:/qt/qml/Quillmere/Pickers/FilePickerSheet.qml"));

// A folder of a rider's pictures and rides, the same at every render, for as long as the renderer runs.
QString picturesFolder()
{
    static QTemporaryDir folder;
    const QDateTime taken(QDate(2026, 6, 21), QTime(20, 14));
    const struct
    {
        const char *name;
        qint64 bytes;
        int daysBefore;
    } files[] = {
        {"IMG_2041.JPG", 2'430'000, 0},
        {"Sonnenuntergang am Cospudener See mit dem Roller.jpg", 1'512'000, 3},
        {"roller.png", 640'500, 40},
        {"route.gpx", 12'000, 2},
        {".thumbnails.jpg", 800, 1},
    };
    for (const auto &entry : files) {
        QFile file(folder.filePath(QString::fromUtf8(entry.name)));
        if (file.exists())
            continue;
        if (file.open(QIODevice::WriteOnly)) {
            file.resize(entry.bytes);
            file.setFileTime(taken.addDays(-entry.daysBefore), QFileDevice::FileModificationTime);
        }
    }
    for (const QString &name : {QStringLiteral("Ausfahrten"), QStringLiteral("Werkstatt")})
        QDir(folder.path()).mkpath(name);
    return folder.path();
}

// The picker as a photo post opens it, with one picture chosen.
QVariantMap preparePicker(RenderContext &context)
{
    const bool german = context.language == QLatin1String("de");
    const QString folder = picturesFolder();
    return {
        {QStringLiteral("title"), german ? QStringLiteral("Bild auswählen") : QStringLiteral("Choose a picture")},
        {QStringLiteral("nameFilters"),
         QStringList{(german ? QStringLiteral("Bilder") : QStringLiteral("Pictures")) + QStringLiteral(" (*.jpg *.jpeg *.png)"),
                     QStringLiteral("Videos (*.mp4 *.mov)")}},
        {QStringLiteral("folder"), QUrl::fromLocalFile(folder)},
        {QStringLiteral("selection"), QVariantList{QUrl::fromLocalFile(folder + QStringLiteral("/roller.png"))}},
    };
}

const ScreenRegistration picker({QStringLiteral("file-picker"), pickerPage, preparePicker});
// The narrowest phone: the header's buttons and each row's two lines still fit.
const ScreenRegistration narrowPicker({QStringLiteral("file-picker-narrow"), pickerPage, preparePicker, QSize(320, 640)});

} // namespace SCREENS_FILE
} // namespace
