/*
 * Decides whether an announced update document describes something newer than the installed app
 * and, if so, builds the notice to show. readUpdateNotice compares version and build with the
 * InstalledVersion it is handed, then settles the address and the mandatory flag before the
 * message, because the default message depends on both. Reading the platform is left to
 * InstalledVersion::current, so the comparison rests on its arguments alone.
 */
#include "UpdateNotice.h"

#include "Platform.h"
#include "device/AppInfo.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

#include <QStringList>

#include <algorithm>

namespace {

QList<qint64> versionPieces(const QString &version)
{
    QList<qint64> pieces;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 number = piece.toLongLong(&ok);
        // A piece that does not parse, or overflows 64 bits, keeps its place as 0 so that later
        // pieces still line up: "1.x.3" gives 1, 0, 3.
        pieces.append(ok ? number : 0);
    }
    return pieces;
}

// Only web addresses are offered: anything else the document holds could open an arbitrary handler.
bool isDownloadAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// The text shown when the backend gives none. Only a mandatory update locks the app, so only its
// text says so; without a download address there is nothing to press, so it says where the new
// version comes from instead of asking for a download.
QString defaultMessage(const QString &version, qint64 build, const InstalledVersion &installed, bool mandatory,
                       bool hasAddress)
{
    // An update that is newer by version alone may carry a lower build than the installed one. The
    // larger number is shown, so the text does not seem to offer a step back: 0 announced with 37
    // installed shows 37.
    const QString shownBuild = QString::number(std::max(build, installed.build));
    QString text = featureText(
        QStringLiteral("Es gibt eine neue Version von Quillmere ({version}, Build {build}). Du hast Version "
                       "{installed} (Build {installedBuild})."),
        QStringLiteral("There is a new version of Quillmere ({version}, build {build}). You have version {installed} "
                       "(build {installedBuild})."));
    text += hasAddress ? featureText(QStringLiteral(" Bitte lade die neue Version herunter und installiere sie neu."),
                                     QStringLiteral(" Please download and install the new version."))
                       : featureText(QStringLiteral(" Hol dir die neue Version dort, wo du Quillmere bezogen hast, und "
                                                    "installiere sie neu."),
                                     QStringLiteral(" Get the new version from where you obtained Quillmere and "
                                                    "install it again."));
    if (mandatory)
        text += featureText(QStringLiteral(" Bis dahin ist die App gesperrt."), QStringLiteral(" Until then the app is locked."));
    return text.replace(QStringLiteral("{version}"), version)
        .replace(QStringLiteral("{build}"), shownBuild)
        .replace(QStringLiteral("{installedBuild}"), QString::number(installed.build))
        .replace(QStringLiteral("{installed}"), installed.version);
}

} // namespace

QString UpdateNotice::token() const
{
    return version + QLatin1Char('#') + QString::number(build);
}

QVariantMap UpdateNotice::toVariantMap() const
{
    return {{QStringLiteral("version"), version},
            {QStringLiteral("build"), build},
            {QStringLiteral("message"), message},
            {QStringLiteral("url"), url.isEmpty() ? QString() : url.toString()},
            {QStringLiteral("mandatory"), mandatory}};
}

InstalledVersion InstalledVersion::current()
{
    const AppInfo &info = Platform::current().appInfo();
    InstalledVersion installed;
    installed.version = info.version().isEmpty() ? QStringLiteral("0") : info.version();
    bool ok = false;
    const qint64 build = info.build().toLongLong(&ok);
    installed.build = ok ? build : 0;
    return installed;
}

bool isVersionNewerThan(const QString &a, const QString &b)
{
    const QList<qint64> left = versionPieces(a);
    const QList<qint64> right = versionPieces(b);
    // The loop runs to the longer list and pads the shorter with 0, so "1.4" and "1.4.0" are equal
    // and neither is newer. The first difference decides: "1.10" against "1.9" compares 10 with 9
    // and is newer, where a text comparison would say the opposite.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 l = i < left.size() ? left[i] : 0;
        const qint64 r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l > r;
    }
    return false;
}

std::optional<UpdateNotice> readUpdateNotice(const QVariantMap &document, const InstalledVersion &installed,
                                             const QUrl &fallbackUrl)
{
    const QString latestVersion = str(document, QStringLiteral("latestVersion")).value_or(QString());
    const qint64 latestBuild = int64(document, QStringLiteral("latestBuild"));
    // Either number is enough: with 1.4.0 (37) installed, 1.4.0 (38) counts through its build, and
    // 1.5.0 counts through its version whatever its build.
    const bool newer = (!latestVersion.isEmpty() && isVersionNewerThan(latestVersion, installed.version))
        || latestBuild > installed.build;
    if (!newer)
        return std::nullopt;

    UpdateNotice notice;
    // An update announced by build alone takes the installed version; its token still differs
    // through the build, as in "1.4.0#38".
    notice.version = latestVersion.isEmpty() ? installed.version : latestVersion;
    notice.build = latestBuild;
    // Strict parsing turns a malformed address into an invalid QUrl instead of repairing it, so
    // the check below chooses the fallback.
    const QUrl download(str(document, QStringLiteral("downloadUrl")).value_or(QString()), QUrl::StrictMode);
    notice.url = isDownloadAddress(download) ? download : fallbackUrl;
    const QVariant mandatory = document.value(QStringLiteral("mandatory"));
    // Anything but a real boolean, such as a missing value or the text "false", makes the update
    // mandatory.
    notice.mandatory = mandatory.typeId() == QMetaType::Bool ? mandatory.toBool() : true;
    const QString message = str(document, QStringLiteral("message")).value_or(QString());
    notice.message = message.isEmpty()
        ? defaultMessage(notice.version, latestBuild, installed, notice.mandatory, !notice.url.isEmpty())
        : message;
    return notice;
}
