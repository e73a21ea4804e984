#include "SafetyFixture.h"

namespace {
namespace SCREENS_FILE {

const QUrl overlay(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SosCountdownOverlay.qml"));

QVariantMap countdown(bool isFall, const QString &delivery, int seconds)
{
    return {{QStringLiteral("endsAt"), QDateTime::currentDateTimeUtc().addSecs(seconds)},
            {QStringLiteral("isFall"), isFall},
            {QStringLiteral("delivery"), delivery}};
}

// A fall counted down, the alert already on the server.
const ScreenRegistration fall({
    QStringLiteral("safety-countdown-fall"),
    overlay,
    [](RenderContext &) { return countdown(true, QStringLiteral("CONFIRMED"), 23); },
});

// A manual SOS that cannot reach the server.
const ScreenRegistration retrying({
    QStringLiteral("safety-countdown-retrying"),
    overlay,
    [](RenderContext &) { return countdown(false, QStringLiteral("RETRYING"), 48); },
});

// A machine without an audio output: the countdown says that its alarm cannot be heard.
const ScreenRegistration silentAlarm({
    QStringLiteral("safety-countdown-silent-alarm"),
    overlay,
    [](RenderContext &) {
        QVariantMap properties = countdown(false, QStringLiteral("PENDING"), 57);
        properties.insert(QStringLiteral("alarmSilent"), true);
        return properties;
    },
});

} // namespace SCREENS_FILE
} // namespace
