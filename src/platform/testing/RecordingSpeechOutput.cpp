/*
 * Lists stops and spoken texts as events.
 */
#include "RecordingSpeechOutput.h"

void RecordingSpeechOutput::stop()
{
    m_events.append({QStringLiteral("stop"), QString(), QString()});
}

void RecordingSpeechOutput::speak(const QString &text, const QString &languageTag)
{
    // Without a voice the request leaves no event, whereas stop() is always recorded.
    if (m_hasVoice)
        m_events.append({QStringLiteral("speak"), text, languageTag});
}
