/*
 * Checks the alarm sound from three sides: the recording player factory and audio session that
 * other tests rely on, the Qt factory with its real player, and the bytes of the compiled-in
 * sound. The recording factory keeps one record per player it created, in order of creation, and
 * keeps it after the player is destroyed. The Qt player is tested so that it passes with or
 * without an audio output.
 */
#include "sensors/QtAlarmPlayer.h"
#include "testing/RecordingAlarmPlayer.h"
#include "TestRunner.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QTest>
#include <QtEndian>

namespace {

const QString alarmName = QStringLiteral("quillmere-alarm");
const QString wav = QStringLiteral("wav");

} // namespace

class AlarmPlayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordingPlayersKeepTheirRecordsPerInstance()
    {
        RecordingAlarmPlayerFactory players;
        QVERIFY(players.hasSound(alarmName, wav));
        QVERIFY(!players.hasSound(alarmName, QStringLiteral("mp3")));
        // An unknown sound yields a null player, so callers have to test the pointer before they
        // use it.
        QVERIFY(!players.createPlayer(QStringLiteral("other"), wav));

        // Created first, so its record is at index 0 and the next player's at index 1, whatever
        // order they play in.
        auto caller = players.createPlayer(alarmName, wav);
        auto contact = players.createPlayer(alarmName, wav);
        caller->play();
        contact->setVolume(0.5);
        contact->play();
        QCOMPARE(players.playingCount(), 2);

        caller->stop();
        QVERIFY(!caller->isPlaying());
        // Out of range on purpose: the record below shows "volume:1", so the value is clamped to 1
        // before it is written down.
        contact->setVolume(7);
        contact.reset(); // destroying a player silences it

        const QList<AlarmPlayerRecord> records = players.players();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).sound, QStringLiteral("quillmere-alarm.wav"));
        QCOMPARE(records.at(0).requests, (QStringList{QStringLiteral("play"), QStringLiteral("stop")}));
        QVERIFY(records.at(0).alive);
        // The list holds no "stop", although the player was playing when it was destroyed: silence
        // by destruction clears the playing flag without counting as a request.
        QCOMPARE(records.at(1).requests,
                 (QStringList{QStringLiteral("volume:0.5"), QStringLiteral("play"), QStringLiteral("volume:1")}));
        QCOMPARE(records.at(1).volume, 1.0);
        QVERIFY(!records.at(1).alive);
        QVERIFY(!records.at(1).playing);
        QCOMPARE(players.playingCount(), 0);

        // A refused creation returns null and leaves no record, so the count stays at 2.
        players.setRefusesPlayers(true);
        QVERIFY(!players.createPlayer(alarmName, wav));
        QCOMPARE(players.players().size(), 2);
    }

    void recordingAudioSessionRecordsAndCanRefuse()
    {
        RecordingAudioSession session;
        // The flag shows up in the request list as "duckOthers", just as the one passed to
        // deactivate below shows up as "notifyOthers".
        QVERIFY(session.setPlaybackCategory(AudioSession::Mode::Default, true));
        QVERIFY(session.activate());
        QVERIFY(session.isActive());
        QVERIFY(session.deactivate(true));
        QVERIFY(!session.isActive());

        // Refused calls return false and change no state, but they are still listed among the
        // requests below, so a test can see that the attempt was made.
        session.setRefusesCategory(true);
        session.setRefusesActivation(true);
        QVERIFY(!session.setPlaybackCategory(AudioSession::Mode::MoviePlayback, false));
        QVERIFY(!session.activate());
        QVERIFY(!session.isActive());

        QCOMPARE(session.requests(),
                 (QStringList{QStringLiteral("category:default:duckOthers"), QStringLiteral("activate"),
                              QStringLiteral("deactivate:notifyOthers"), QStringLiteral("category:moviePlayback"),
                              QStringLiteral("activate")}));
    }

    void theAlarmSoundIsCompiledIn()
    {
        QtAlarmPlayerFactory players;
        QVERIFY(players.hasSound(alarmName, wav));
        QVERIFY(!players.hasSound(QStringLiteral("missing"), wav));
        QVERIFY(!players.createPlayer(QStringLiteral("missing"), wav));
        QVERIFY(players.createPlayer(alarmName, wav));
    }

    // Reads the sound as raw bytes and walks its fixed 44-byte header, so a file replaced by one
    // with another layout or encoding fails here and not on a device.
    void theAlarmSoundLoopsWithoutAClick()
    {
        QFile file(QStringLiteral(":/sounds/quillmere-alarm.wav"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() < 200 * 1024);

        // A plain 16-bit PCM file: the header every player reads.
        QVERIFY(bytes.startsWith("RIFF"));
        // Bytes 4 to 7 hold the RIFF size and are skipped; the same idea is checked more strictly
        // through the data size below.
        QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
        QCOMPARE(qFromLittleEndian<quint16>(data + 20), quint16(1)); // PCM
        // Offset 34 holds the bits per sample. The sample loop below reads 16-bit values and would
        // be meaningless for any other width.
        QCOMPARE(qFromLittleEndian<quint16>(data + 34), quint16(16));
        QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
        const quint32 dataSize = qFromLittleEndian<quint32>(data + 40);
        // The samples must run to the very end of the file: a further chunk behind them, or a
        // truncated file, breaks this sum.
        QCOMPARE(qsizetype(44 + dataSize), bytes.size());

        // The loop joins end to start in silence, and the sound in between is loud.
        const auto *samples = reinterpret_cast<const qint16 *>(data + 44);
        // Two bytes a sample, counted across all channels.
        const qsizetype count = dataSize / 2;
        // Zero at both ends means no jump in the waveform where the loop wraps around, and such a
        // jump is what is heard as a click.
        QCOMPARE(qFromLittleEndian(samples[0]), qint16(0));
        QCOMPARE(qFromLittleEndian(samples[count - 1]), qint16(0));
        qint16 loudest = 0;
        for (qsizetype i = 0; i < count; ++i)
            loudest = std::max<qint16>(loudest, qAbs(qFromLittleEndian(samples[i])));
        // The peak must exceed about 61 percent of the 32767 a 16-bit sample can reach, so a
        // silent file cannot pass by having quiet ends.
        QVERIFY(loudest > 20000);
    }

    void theQtPlayerNeverFailsLoudly()
    {
        QtAlarmPlayerFactory players;
        auto player = players.createPlayer(alarmName, wav);
        player->setVolume(0.25);
        player->play();
        if (QMediaDevices::audioOutputs().isEmpty())
            QVERIFY(!player->isPlaying()); // no output: silent, not broken
        player->play(); // a second play restarts, it does not stack
        player->stop();
        QVERIFY(!player->isPlaying());
        // The volume set before the first play survives two plays and a stop.
        QCOMPARE(player->volume(), 0.25);
        // NaN compares false with everything, so an ordinary range check can let it through; here
        // it has to end as silence.
        player->setVolume(qQNaN());
        QCOMPARE(player->volume(), 0.0);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(AlarmPlayerTest)
#include "tst_alarm_player.moc"
