/*
 * Caches the default output and renews it whenever the system's list changes, so readers get the
 * cached device.
 */
#include "AudioOutputs.h"

#include <QCoreApplication>
#include <QMediaDevices>

AudioOutputs &AudioOutputs::shared()
{
    // Parented to the application, so that it never outlives Qt Multimedia.
    static AudioOutputs *instance = [] {
        auto *made = new AudioOutputs;
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return *instance;
}

AudioOutputs::AudioOutputs() : m_devices(new QMediaDevices(this))
{
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioOutputs::refresh);
    // The signal reports later changes only, so the present list is read once here.
    refresh();
}

void AudioOutputs::refresh()
{
    m_output = QMediaDevices::audioOutputs().isEmpty() ? QAudioDevice() : QMediaDevices::defaultAudioOutput();
    // Emitted even when the default output is the same as before.
    Q_EMIT changed();
}

#include "moc_AudioOutputs.cpp"
