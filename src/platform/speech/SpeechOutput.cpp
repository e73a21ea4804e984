#include "SpeechOutput.h"

#include "Platform.h"
#include "QtSpeechOutput.h"

Speech::Speech() = default;
Speech::~Speech() = default;

Speech &Speech::current()
{
    return Platform::current().shared<Speech>();
}

SpeechOutput &Speech::output()
{
    // Made on first use: loading the speech engines is work no test and no silent screen needs.
    if (!m_output)
        m_output = std::make_unique<QtSpeechOutput>();
    return *m_output;
}

void Speech::setOutput(std::unique_ptr<SpeechOutput> output)
{
    m_output = std::move(output);
}
