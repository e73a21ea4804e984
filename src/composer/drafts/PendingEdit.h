#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// An edit the rider finished in the video editor, kept in the draft folder ("edit.json") from the
// moment the rider taps Done until its rendering is the draft movie: what the rider chose and the
// movie it is of. A rendering cut off by the app's end is made again from it.
struct PendingEdit
{
    // Names the edit's finished rendering ("edited-<id>.mp4"): a UUID in its 36-character form.
    QString id;
    // The edited movie's name in the draft folder: the draft movie the rider had when done.
    QString source;
    // The kept range in seconds of the source, the speed (1 keeps it) and the filter's raw value.
    double start = 0;
    double end = 0;
    double speed = 1.0;
    QString filter;

    bool operator==(const PendingEdit &) const = default;
};

namespace PendingEditFile {

// The record as the draft folder keeps it (JSON, with a version for later readers).
QByteArray encode(const PendingEdit &edit);
// The record in `bytes`; none when it is no such record or holds a value no edit can have (a source
// outside the draft folder, a range that is empty or negative, a speed or number that is none), so
// that a damaged file never renders anything.
std::optional<PendingEdit> decode(const QByteArray &bytes);

} // namespace PendingEditFile
