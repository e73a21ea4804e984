#pragma once

#include <QString>

#include <memory>

// The device's read-aloud: says texts in a voice of a language, at the system's rate, pitch and
// volume. Main thread.
class SpeechOutput
{
public:
    virtual ~SpeechOutput() = default;

    // Whether the device has any voice at all; without one, speak() says nothing.
    virtual bool hasVoice() = 0;
    // Stops whatever is being said, at once (not at the end of a word or sentence).
    virtual void stop() = 0;
    // Says `text` with a voice of `languageTag` ("de-DE", "en"), or the default voice when the device
    // has none of that language.
    virtual void speak(const QString &text, const QString &languageTag) = 0;
};

// The platform's speech output (Platform::current().shared<Speech>()): Qt Text to Speech, made at its
// first use; a test replaces it with a RecordingSpeechOutput.
class Speech
{
public:
    Speech();
    ~Speech();
    static Speech &current();

    SpeechOutput &output();
    void setOutput(std::unique_ptr<SpeechOutput> output);

private:
    std::unique_ptr<SpeechOutput> m_output;
};
