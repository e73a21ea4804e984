#pragma once

#include "speech/SpeechOutput.h"

#include <QList>
#include <QString>

// Speech that says nothing and records what it was asked, in order: "stop", or "speak" with the
// text and the language tag. A test may take its voice away.
class RecordingSpeechOutput final : public SpeechOutput
{
public:
    struct Event
    {
        QString kind; // "stop" or "speak"
        QString text;
        QString languageTag;
        bool operator==(const Event &) const = default;
    };

    bool hasVoice() override { return m_hasVoice; }
    void stop() override;
    void speak(const QString &text, const QString &languageTag) override;

    void setHasVoice(bool hasVoice) { m_hasVoice = hasVoice; }
    const QList<Event> &events() const { return m_events; }

private:
    bool m_hasVoice = true;
    QList<Event> m_events;
};
