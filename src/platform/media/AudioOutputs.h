#pragma once

#include <QAudioDevice>
#include <QObject>

class QMediaDevices;

// The audio output a player may use now, following outputs that come and go (a headset plugged in
// or out). Qt's FFmpeg media backend (6.4) crashes on its audio thread when a player with an audio
// output plays sound while the system lists no output, so players attach an output only while
// `available` is set, and otherwise play silently. Main thread.
class AudioOutputs final : public QObject
{
    Q_OBJECT
    // True while at least one output is listed.
    Q_PROPERTY(bool available READ available NOTIFY changed)

public:
    // The process's one watcher; it follows the system's list from its first use on.
    static AudioOutputs &shared();

    bool available() const { return !m_output.isNull(); }
    // The default output; a null device while none is listed.
    QAudioDevice output() const { return m_output; }

Q_SIGNALS:
    // The list of outputs changed (the default output may be another one, or none).
    void changed();

private:
    AudioOutputs();
    void refresh();

    QMediaDevices *m_devices;
    QAudioDevice m_output;
};
