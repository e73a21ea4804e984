#include "../ScreenRegistry.h"

#include "update/UpdateNotice.h"

namespace {
namespace SCREENS_FILE {

const QUrl screen(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/update/qml/UpdateRequiredView.qml"));

// A mandatory update with the default text in the device language.
QVariantMap noticeFor(bool withUrl)
{
    const std::optional<UpdateNotice> notice =
        readUpdateNotice({{QStringLiteral("latestVersion"), QStringLiteral("2.1.0")}, {QStringLiteral("latestBuild"), qint64(42)}},
                         InstalledVersion{QStringLiteral("1.4.0"), 37},
                         withUrl ? QUrl(QStringLiteral("https://quillmere.app/download")) : QUrl());
    return {{QStringLiteral("notice"), notice->toVariantMap()}};
}

const ScreenRegistration required({
    QStringLiteral("shell-update-required"),
    screen,
    [](RenderContext &) { return noticeFor(true); },
});

// No download address anywhere: only "check again" is offered.
const ScreenRegistration withoutAddress({
    QStringLiteral("shell-update-required-no-address"),
    screen,
    [](RenderContext &) { return noticeFor(false); },
});

} // namespace SCREENS_FILE
} // namespace
