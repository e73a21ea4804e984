#include "LocalLinkConsole.h"

#include "LocalAccountFunctions.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QUrl>

#include <unistd.h>

LocalLinkConsole::LocalLinkConsole(LocalAuth &auth, DocumentDatabase &database, LocalMailbox::Announce announce,
                                   QObject *parent)
    : QObject(parent), m_auth(auth), m_database(database), m_announce(std::move(announce))
{
}

LocalLinkConsole::~LocalLinkConsole() = default;

void LocalLinkConsole::listen()
{
    if (m_notifier)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &LocalLinkConsole::readAvailable);
}

void LocalLinkConsole::readAvailable()
{
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
        // Closed or unreadable: stop asking, or the notifier would fire forever.
        m_notifier->setEnabled(false);
        return;
    }
    m_pending.append(buffer, count);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
        handleLine(line);
    }
    // A line longer than any link is no link.
    if (m_pending.size() > 8192)
        m_pending.clear();
}

void LocalLinkConsole::addOpener(Opener opener)
{
    m_openers.append(std::move(opener));
}

QCoro::Task<bool> LocalLinkConsole::handleLine(QString line)
{
    static const QRegularExpression linkPattern(QStringLiteral("(quillmere-local://verify-email\\S*)"));
    static const QRegularExpression otherPattern(QStringLiteral("(quillmere-local://\\S+)"));
    const QRegularExpressionMatch match = linkPattern.match(line);
    QPointer<LocalLinkConsole> self(this);
    if (!match.hasMatch()) {
        const QRegularExpressionMatch other = otherPattern.match(line);
        if (!other.hasMatch())
            co_return false;
        const QUrl link(other.captured(1), QUrl::StrictMode);
        const QList<Opener> openers = m_openers;
        for (const Opener &opener : openers) {
            const QString reply = co_await opener(link);
            if (!self)
                co_return false;
            if (!reply.isEmpty()) {
                if (m_announce)
                    m_announce(reply);
                co_return false;
            }
        }
        co_return false;
    }
    const bool confirmed =
        co_await confirmLocalVerificationLink(QUrl(match.captured(1), QUrl::StrictMode), m_auth, m_database);
    if (self && m_announce) {
        m_announce(confirmed ? QStringLiteral("Quillmere local mail: address confirmed. Press \"Ich habe bestätigt – weiter\" in the app.")
                             : QStringLiteral("Quillmere local mail: this link is not (or no longer) valid."));
    }
    co_return confirmed;
}
