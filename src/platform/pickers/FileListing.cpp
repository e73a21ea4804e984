/*
 * Turns file facts into the texts and addresses that a file picker shows. The row text joins a
 * size and a date, each of which comes back empty when its input is unusable, and the folder
 * functions translate between URLs and local paths. Nothing is stored between calls; the language
 * is asked of the platform each time a date is written.
 */
#include "FileListing.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "text/Numbers.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cmath>

QString FileListing::sizeText(qint64 bytes)
{
    if (bytes < 0)
        return {};
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" B");
    static const std::array<QString, 4> units = {QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB"),
                                                 QStringLiteral("TB")};
    double value = double(bytes) / 1000.0;
    std::size_t unit = 0;
    // Rounding decides the unit: 999,960 bytes read "1 MB", not "1000 KB".
    while (std::round(value) >= 1000.0 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    // The rounded tenths decide the form: 1,500 bytes give 1.5, 15 tenths, and keep a decimal,
    // while 9,960,000 bytes give 9.96, which rounds to 100 tenths and reads "10 MB".
    const QString number = std::round(value * 10.0) < 100.0 ? Numbers::shortDecimal(value, 1)
                                                              : QString::number(std::llround(value));
    return number + QLatin1Char(' ') + units.at(unit);
}

QString FileListing::dateText(const QDateTime &modified)
{
    if (!modified.isValid())
        return {};
    const bool german = Platform::current().locale().isGerman();
    const QLocale locale(german ? QLocale::German : QLocale::English);
    const QString date = locale.toString(modified.date(), german ? QStringLiteral("d. MMM yyyy") : QStringLiteral("MMM d, yyyy"));
    return date + QStringLiteral(", ") + locale.toString(modified.time(), QLocale::ShortFormat);
}

QUrl FileListing::startFolder(const QUrl &wanted) const
{
    return wanted.isEmpty() ? QUrl::fromLocalFile(QDir::currentPath()) : wanted;
}

bool FileListing::readable(const QUrl &folder) const
{
    const QFileInfo info(folder.toLocalFile());
    // On Unix, listing a folder's names takes the read permission, but reaching the entries inside
    // takes the execute permission, so both are asked for.
    return folder.isLocalFile() && info.isDir() && info.isReadable() && info.isExecutable();
}

QString FileListing::path(const QUrl &folder) const
{
    return QDir::toNativeSeparators(folder.toLocalFile());
}

QUrl FileListing::parentFolder(const QUrl &folder) const
{
    QDir dir(folder.toLocalFile());
    // cdUp() moves `dir` itself, so the address returned below is already the parent's.
    if (!folder.isLocalFile() || dir.isRoot() || !dir.cdUp())
        return {};
    return QUrl::fromLocalFile(dir.absolutePath());
}

QString FileListing::detail(double bytes, const QDateTime &modified, bool folder) const
{
    const QString date = dateText(modified);
    if (folder)
        return date;
    // Beyond qint64 a size cannot be converted; no file is that large.
    const QString size = std::isfinite(bytes) && bytes < 9.0e18 ? sizeText(qint64(bytes)) : QString();
    // At least one part is empty here, so joining them gives the other alone, without a stray
    // separator.
    if (size.isEmpty() || date.isEmpty())
        return size + date;
    return size + QStringLiteral(" · ") + date;
}

#include "moc_FileListing.cpp"
