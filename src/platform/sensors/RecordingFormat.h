#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// A recorded sensor file that cannot be read. Nothing of such a file is used.
class RecordingFormatError : public std::runtime_error
{
public:
    // `line` counts from 1; 0 for the file as a whole.
    RecordingFormatError(int line, const QString &reason);

    int line() const { return m_line; }
    QString reason() const { return m_reason; }

private:
    int m_line;
    QString m_reason;
};

// The common ground of the recorded track and motion files: comma-separated values, one record a
// line; blank lines and lines starting with '#' are skipped; spaces around values do not count.
namespace recording {

struct Line
{
    int number = 0; // from 1
    QList<QByteArray> fields;
};

QList<Line> lines(const QByteArray &text);
// The file's bytes; throws RecordingFormatError when it cannot be read.
QByteArray readFile(const QString &path);
// Throws unless the line has between `least` and `most` fields.
void expectFieldCount(const Line &line, int least, int most);
// Field `index` as a finite number; throws naming `what` otherwise.
double finiteNumber(const Line &line, int index, const char *what);
// Field `index` as a number from `least` to `most`; throws naming `what` otherwise.
double numberWithin(const Line &line, int index, const char *what, double least, double most);

// The longest time a recording may span, in seconds (about 31 years): beyond any ride and any
// device's uptime, and far inside what 64-bit milliseconds hold, so converting it is always exact.
inline constexpr double maxSeconds = 1e9;

} // namespace recording
