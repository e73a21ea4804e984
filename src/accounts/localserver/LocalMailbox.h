#pragma once

#include <QString>

#include <functional>

// Where the embedded backend's account mails go on one machine: each mail becomes a text file in a
// folder, and a one-line notice names the file and the link in it. A hosted backend sends real
// mails instead.
class LocalMailbox
{
public:
    using Announce = std::function<void(const QString &line)>;

    // `folder` empty: no files are written; `announce` empty: no notice.
    LocalMailbox(QString folder, Announce announce);

    // Writes the mail and announces it; returns the file written, empty when none was.
    QString deliver(const QString &to, const QString &kind, const QString &body, const QString &link) const;

    // Removes every mail written to `to` (letter case ignored), as the mails of an account that was
    // deleted: their links and codes name it. Returns how many went.
    int discardMailsTo(const QString &to) const;

    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
    Announce m_announce;
};
