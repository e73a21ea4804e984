#pragma once

#include "SpeechOutput.h"

#include <memory>

class QTextToSpeech;

// Speech through Qt Text to Speech and the engine Qt picks by default (Debian's flite plugin on a
// desktop). Without an engine plugin, or with an engine that offers no voice, hasVoice() is false and
// speak() does nothing.
class QtSpeechOutput final : public SpeechOutput
{
public:
    QtSpeechOutput();
    ~QtSpeechOutput() override;

    bool hasVoice() override;
    void stop() override;
    void speak(const QString &text, const QString &languageTag) override;

private:
    std::unique_ptr<QTextToSpeech> m_engine; // none when no engine plugin is installed
};
