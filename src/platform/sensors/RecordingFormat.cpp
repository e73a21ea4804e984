/*
 * Turns the bytes of a recording into numbered lines of trimmed fields and offers the checks a
 * parser runs on them. A failed check throws RecordingFormatError with the number kept in the
 * Line, so the message still points at the right place in the file after skipped lines have gone
 * from the list. No state is kept between calls.
 */
#include "RecordingFormat.h"

#include <QFile>

#include <cmath>

RecordingFormatError::RecordingFormatError(int line, const QString &reason)
    : std::runtime_error((line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(reason) : reason).toStdString()),
      m_line(line), m_reason(reason)
{
}

namespace recording {

QList<Line> lines(const QByteArray &text)
{
    QList<Line> result;
    int number = 0;
    for (const QByteArray &raw : text.split('\n')) {
        // Counted before the skip, so a record after one comment line gets number 2.
        ++number;
        // Also takes off the '\r' that a file with Windows line ends leaves here.
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Empty fields are kept: "1,,3" gives three, and finiteNumber() refuses the middle one.
        Line parsed{number, line.split(',')};
        for (QByteArray &field : parsed.fields)
            field = field.trimmed();
        result.append(std::move(parsed));
    }
    return result;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RecordingFormatError(0, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

void expectFieldCount(const Line &line, int least, int most)
{
    const auto count = line.fields.size();
    if (count >= least && count <= most)
        return;
    const QString expected = least == most ? QString::number(least) : QStringLiteral("%1 to %2").arg(least).arg(most);
    throw RecordingFormatError(line.number, QStringLiteral("expected %1 values, found %2").arg(expected).arg(count));
}

double finiteNumber(const Line &line, int index, const char *what)
{
    // The index must exist, so check the line with expectFieldCount() first.
    const QByteArray &field = line.fields.at(index);
    bool ok = false;
    const double value = field.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        throw RecordingFormatError(line.number, QStringLiteral("%1 \"%2\" is not a finite number")
                                                    .arg(QLatin1String(what), QString::fromUtf8(field)));
    }
    return value;
}

double numberWithin(const Line &line, int index, const char *what, double least, double most)
{
    const double value = finiteNumber(line, index, what);
    // Both bounds are allowed. NaN would pass these comparisons, but finiteNumber() has already
    // refused it.
    if (value < least || value > most) {
        throw RecordingFormatError(line.number, QStringLiteral("%1 %2 lies outside %3 to %4")
                                                    .arg(QLatin1String(what))
                                                    .arg(value)
                                                    .arg(least)
                                                    .arg(most));
    }
    return value;
}

} // namespace recording
