/*
 * Reads availability and device from the shared AudioOutputs on each call, keeping no copy, and
 * forwards its change signal.
 */
#include "SoundOutput.h"

#include "media/AudioOutputs.h"

SoundOutput::SoundOutput(QObject *parent) : QObject(parent)
{
    connect(&AudioOutputs::shared(), &AudioOutputs::changed, this, &SoundOutput::changed);
}

bool SoundOutput::available() const
{
    return AudioOutputs::shared().available();
}

QAudioDevice SoundOutput::device() const
{
    return AudioOutputs::shared().output();
}

#include "moc_SoundOutput.cpp"
