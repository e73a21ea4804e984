#pragma once

#include "core/Clock.h"
#include "sensors/LocationTrack.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

// Where the device last was, kept in a file across restarts of the app, as a phone keeps its last
// fix: a stand-in position (a replayed recording) starts again from it instead of from the
// recording's beginning. The file holds one checksummed JSON object ("latitude", "longitude",
// "accuracy"), replaced whole, so that a crash leaves the previous position and never half of one.
//
// Writing happens on a thread of its own and not at every fix: while the device moves, at most
// once per writeIntervalMs, and at once when it comes to rest. A crash may therefore lose the last
// seconds of a ride, never the place where the device has rested since. Main thread only.
class KeptPosition : public QObject
{
    Q_OBJECT

public:
    KeptPosition(QString path, Clock &clock, QObject *parent = nullptr);
    // Writes what is not written yet and waits for it: the app is ending.
    ~KeptPosition() override;

    // The kept position (accuracy included; offset, speed and course unset); none when nothing is
    // kept, and none with `error` set when the file is damaged or unreadable.
    static std::optional<LocationTrack::Point> load(const QString &path, QString *error = nullptr);

    // The device is at `point`, moving or at rest.
    void keep(const LocationTrack::Point &point, bool atRest);
    // Waits until every write handed to the writing thread has ended.
    void waitForWrites();

    static constexpr qint64 writeIntervalMs = 10'000;

private:
    void writeLatest();

    QString m_path;
    Clock &m_clock;
    // The position not written yet.
    std::optional<LocationTrack::Point> m_unwritten;
    TimerHandle m_nextWrite;
    // One thread, so that the writes land in the order they were made.
    QThreadPool m_writer;
};
