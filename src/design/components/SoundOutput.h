#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QQmlEngine>

// Whether a player on a screen may have an audio output now, for the screens' own MediaPlayers:
// Qt's FFmpeg backend (6.4) crashes while playing sound when the system lists no output, so a
// screen binds `audioOutput: SoundOutput.available ? sound : null`, with the AudioOutput `sound`
// on `SoundOutput.device`, and the movie plays silently while there is none.
class SoundOutput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // True while the system lists an audio output.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    // The default output; a null device while none is listed.
    Q_PROPERTY(QAudioDevice device READ device NOTIFY changed)

public:
    explicit SoundOutput(QObject *parent = nullptr);

    bool available() const;
    QAudioDevice device() const;

Q_SIGNALS:
    void changed();
};
