/*
 * Turns each mail into a text file whose first line names the recipient, and passes a notice to
 * the announcer. Deletion finds mails again by reading that first line, so the writing and the
 * deleting half depend on the same layout.
 */
#include "LocalMailbox.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

LocalMailbox::LocalMailbox(QString folder, Announce announce) : m_folder(std::move(folder)), m_announce(std::move(announce))
{
}

namespace {

// Shared by deliver and discardMailsTo; mails written under a different prefix would no longer be
// found for deletion.
const QString recipientPrefix = QStringLiteral("To: ");

} // namespace

QString LocalMailbox::deliver(const QString &to, const QString &kind, const QString &body, const QString &link) const
{
    QString written;
    if (!m_folder.isEmpty() && QDir().mkpath(m_folder)) {
        // The address becomes part of a file name: keep only harmless characters.
        QString safeAddress = to;
        safeAddress.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9@._-]")), QStringLiteral("_"));
        const QDir dir(m_folder);
        int serial = 1;
        QString name;
        // Counts up to the first free name, so an earlier mail is not overwritten.
        do {
            name = QStringLiteral("%1-%2-%3.txt").arg(kind, safeAddress).arg(serial++);
        } while (dir.exists(name));
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            file.write((recipientPrefix + QStringLiteral("%1\n\n%2\n").arg(to, body)).toUtf8());
            // Buffered text may still fail to reach the file, so its name is reported only after a
            // successful flush.
            if (file.flush())
                written = file.fileName();
        }
    }
    if (m_announce) {
        QString line = QStringLiteral("Quillmere local mail (%1) to %2").arg(kind, to);
        if (!link.isEmpty())
            line += QStringLiteral(": ") + link;
        if (!written.isEmpty())
            line += QStringLiteral(" [%1]").arg(written);
        m_announce(line);
    }
    return written;
}

int LocalMailbox::discardMailsTo(const QString &to) const
{
    if (m_folder.isEmpty() || to.isEmpty())
        return 0;
    const QString wanted = recipientPrefix + to;
    const QDir dir(m_folder);
    int discarded = 0;
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString recipient = QString::fromUtf8(file.readLine()).trimmed();
        file.close();
        if (recipient.compare(wanted, Qt::CaseInsensitive) == 0 && file.remove())
            ++discarded;
    }
    return discarded;
}
