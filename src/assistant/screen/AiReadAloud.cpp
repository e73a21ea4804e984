/*
 * Hands a text to the platform's speech output in the device's language, or returns a notice
 * instead when no voice is installed.
 */
#include "AiReadAloud.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "speech/SpeechOutput.h"
#include "text/FeatureText.h"

AiReadAloud::AiReadAloud(QObject *parent) : QObject(parent) {}

QString AiReadAloud::read(const QString &text)
{
    SpeechOutput &speech = Speech::current().output();
    // Checked first, so without a voice neither stop() nor speak() is called.
    if (!speech.hasVoice())
        return featureText(QStringLiteral("Vorlesen ist auf diesem Gerät nicht möglich: Es ist keine Stimme installiert."),
                           QStringLiteral("Reading aloud is not possible on this device: no voice is installed."));
    const QString tag = languageTag();
    speech.stop();
    speech.speak(text, tag);
    return {};
}

QString AiReadAloud::languageTag()
{
    return Platform::current().locale().identifier().replace(QLatin1Char('_'), QLatin1Char('-'));
}

#include "moc_AiReadAloud.cpp"
