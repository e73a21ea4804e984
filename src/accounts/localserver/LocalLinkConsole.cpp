/*
 * Reads lines from the terminal and a named pipe and acts on the mail links in them: it confirms
 * an address, asks for a new password or passes other links to the registered openers. A socket
 * notifier wakes readAvailable, which cuts the bytes into lines for handleLine. A reset takes two
 * lines: beginReset stores the link and hides the typing, then finishReset takes the next line as
 * the password. The console can be destroyed during a wait, so the coroutines test a QPointer
 * before they touch a member again.
 */
#include "LocalLinkConsole.h"

#include "LocalAccountFunctions.h"

#include "text/FeatureText.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// Reads nothing yet; that starts with listen() or listenToPipe(). Later links work on auth,
// database and clock, so these must outlive the console.
LocalLinkConsole::LocalLinkConsole(LocalAuth &auth, DocumentDatabase &database, Clock &clock,
                                   LocalMailbox::Announce announce, QObject *parent)
    : QObject(parent), m_auth(auth), m_database(database), m_clock(clock), m_announce(std::move(announce))
{
}

LocalLinkConsole::~LocalLinkConsole()
{
    // The terminal must not stay silent after the app has gone.
    setEcho(true);
    stopListeningToPipe();
}

void LocalLinkConsole::stopListeningToPipe()
{
    // The notifier goes before the descriptor is closed, so that it never watches a number the
    // system may already have given to another file.
    m_pipe.notifier.reset();
    if (!m_pipe.owned)
        return;
    ::close(m_pipe.descriptor);
    // Gone with the app, so that scripts/open-link says at once that no app reads it.
    ::unlink(m_pipePath.constData());
    // Drops a half-read line along with the old descriptor, so that a later listenToPipe() starts
    // afresh.
    m_pipe = LineSource();
}

// A second call does nothing. Standard input is not marked as owned, so the console does not close
// it.
void LocalLinkConsole::listen()
{
    if (m_terminal.notifier)
        return;
    m_terminal.descriptor = STDIN_FILENO;
    watch(m_terminal);
}

bool LocalLinkConsole::listenToPipe(const QString &path)
{
    if (m_pipe.notifier)
        return false;
    const QByteArray name = QFile::encodeName(path);
    // A pipe left over from an earlier run is taken over, hence EEXIST is no failure; what really
    // lies at the path is tested after opening. The mode lets the owner alone read and write.
    if (::mkfifo(name.constData(), S_IRUSR | S_IWUSR) != 0 && errno != EEXIST)
        return false;
    // Opened for writing too, so that the pipe never reads as closed between two writers (which
    // would wake the notifier for ever); O_NOFOLLOW and the check below refuse anything but a pipe.
    const int descriptor = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    struct stat status{};
    // Asks the open descriptor and not the path, so the answer is about the very file that will be
    // read. A regular file or a pipe of another user is refused.
    if (::fstat(descriptor, &status) != 0 || !S_ISFIFO(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(descriptor);
        return false;
    }
    m_pipe.descriptor = descriptor;
    m_pipe.owned = true;
    m_pipePath = name;
    watch(m_pipe);
    return true;
}

// The lambda keeps a reference to source, so it has to be a member such as m_terminal or m_pipe
// and not a local variable.
void LocalLinkConsole::watch(LineSource &source)
{
    source.notifier = std::make_unique<QSocketNotifier>(source.descriptor, QSocketNotifier::Read);
    connect(source.notifier.get(), &QSocketNotifier::activated, this, [this, &source] { readAvailable(source); });
}

void LocalLinkConsole::readAvailable(LineSource &source)
{
    char buffer[4096];
    const ssize_t count = ::read(source.descriptor, buffer, sizeof buffer);
    // Nothing to read just now, or interrupted by a signal: both pass, so the notifier stays on.
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        // Closed or unreadable: stop asking, or the notifier would fire forever.
        source.notifier->setEnabled(false);
        return;
    }
    // Bytes wait here until their newline arrives: "ab" followed by "c\nd" gives the line "abc"
    // and leaves "d". Decoding whole lines keeps a UTF-8 character intact that two reads have
    // split.
    source.pending.append(buffer, count);
    qsizetype end;
    while ((end = source.pending.indexOf('\n')) >= 0) {
        QString line = QString::fromUtf8(source.pending.left(end));
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        source.pending.remove(0, end + 1);
        handleLine(line);
    }
    // A line longer than any link is no link.
    if (source.pending.size() > 8192)
        source.pending.clear();
}

// Openers are asked in the order they were added, and the first reply that is not empty ends the
// search.
void LocalLinkConsole::addOpener(Opener opener)
{
    m_openers.append(std::move(opener));
}

// True means that an address was confirmed or a password changed; a link that merely starts a
// reset gives false. While a password is awaited the whole line is the password, even if it looks
// like a link, so that test comes first.
QCoro::Task<bool> LocalLinkConsole::handleLine(QString line)
{
    if (awaitsPassword())
        co_return co_await finishReset(line);

    static const QRegularExpression verifyPattern(QStringLiteral("(quillmere-local://verify-email\\S*)"));
    static const QRegularExpression resetPattern(QStringLiteral("(quillmere-local://reset-password\\S*)"));
    if (const QRegularExpressionMatch match = verifyPattern.match(line); match.hasMatch())
        co_return co_await confirmAddress(QUrl(match.captured(1), QUrl::StrictMode));
    if (const QRegularExpressionMatch match = resetPattern.match(line); match.hasMatch())
        co_return co_await beginReset(QUrl(match.captured(1), QUrl::StrictMode));
    // Matches verification and reset links too, so it must stay behind their patterns.
    static const QRegularExpression otherPattern(QStringLiteral("(quillmere-local://\\S+)"));
    if (const QRegularExpressionMatch match = otherPattern.match(line); match.hasMatch())
        co_return co_await openOther(QUrl(match.captured(1), QUrl::StrictMode));
    co_return false;
}

QCoro::Task<bool> LocalLinkConsole::openOther(QUrl link)
{
    QPointer<LocalLinkConsole> self(this);
    // A copy, because addOpener may change m_openers while an opener is being awaited.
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

QCoro::Task<bool> LocalLinkConsole::confirmAddress(QUrl link)
{
    QPointer<LocalLinkConsole> self(this);
    const bool confirmed = co_await confirmLocalVerificationLink(link, m_auth, m_database);
    if (!self)
        co_return confirmed;
    if (confirmed) {
        say(QStringLiteral("Quillmere (lokale Mail): Adresse bestätigt. Tippe in der App auf „Ich habe bestätigt – weiter“."),
            QStringLiteral("Quillmere local mail: address confirmed. Press \"I have confirmed – continue\" in the app."));
    } else {
        say(QStringLiteral("Quillmere (lokale Mail): Dieser Link ist nicht (mehr) gültig."),
            QStringLiteral("Quillmere local mail: this link is not (or no longer) valid."));
    }
    co_return confirmed;
}

QCoro::Task<bool> LocalLinkConsole::beginReset(QUrl link)
{
    QPointer<LocalLinkConsole> self(this);
    const QString address = co_await localPasswordResetAddress(link, m_auth, m_database, m_clock);
    if (!self)
        co_return false;
    if (address.isEmpty()) {
        say(QStringLiteral("Quillmere (lokale Mail): Dieser Link ist nicht (mehr) gültig."),
            QStringLiteral("Quillmere local mail: this link is not (or no longer) valid."));
        co_return false;
    }
    // Set once the link has proved valid, as it is what finishReset will redeem. The echo goes off
    // before the prompt appears, so that a quick answer is not shown.
    m_resetLink = link;
    setEcho(false);
    say(QStringLiteral("Quillmere (lokale Mail): Neues Passwort für %1 (mindestens 6 Zeichen, wird nicht angezeigt; "
                       "leere Zeile bricht ab):")
            .arg(address),
        QStringLiteral("Quillmere local mail: new password for %1 (at least 6 characters, not shown; an empty line "
                       "cancels):")
            .arg(address));
    co_return false;
}

QCoro::Task<bool> LocalLinkConsole::finishReset(QString password)
{
    const QUrl link = m_resetLink;
    // Cancelling leaves the stored code alone, so the same link can be entered again until it
    // expires.
    if (password.isEmpty()) {
        m_resetLink.clear();
        setEcho(true);
        say(QStringLiteral("Quillmere (lokale Mail): Passwort nicht geändert."),
            QStringLiteral("Quillmere local mail: password not changed."));
        co_return false;
    }
    QPointer<LocalLinkConsole> self(this);
    const PasswordResetOutcome outcome = co_await resetLocalPassword(link, password, m_auth, m_database, m_clock);
    if (!self)
        co_return outcome == PasswordResetOutcome::Reset;
    switch (outcome) {
    case PasswordResetOutcome::WeakPassword:
        // The link still holds: ask again.
        say(QStringLiteral("Quillmere (lokale Mail): Zu kurz – mindestens 6 Zeichen. Neues Passwort:"),
            QStringLiteral("Quillmere local mail: too short – at least 6 characters. New password:"));
        // Stored link and hidden echo stay as they are, so the next line is again taken as a
        // password.
        co_return false;
    // Can happen although beginReset accepted the link: the hour may run out, or a newer mail may
    // replace the code, before the password is entered.
    case PasswordResetOutcome::InvalidLink:
        m_resetLink.clear();
        setEcho(true);
        say(QStringLiteral("Quillmere (lokale Mail): Dieser Link ist nicht (mehr) gültig."),
            QStringLiteral("Quillmere local mail: this link is not (or no longer) valid."));
        co_return false;
    case PasswordResetOutcome::Reset:
        break;
    }
    m_resetLink.clear();
    setEcho(true);
    say(QStringLiteral("Quillmere (lokale Mail): Passwort geändert. Du kannst dich in der App damit anmelden."),
        QStringLiteral("Quillmere local mail: password changed. You can sign in with it in the app."));
    co_return true;
}

void LocalLinkConsole::say(const QString &german, const QString &english) const
{
    if (m_announce)
        m_announce(featureText(german, english));
}

void LocalLinkConsole::setEcho(bool on)
{
    // Does nothing when the wanted state is already there. With the echo never hidden, the
    // destructor's setEcho(true) compares false with false and leaves the terminal settings
    // untouched.
    if (m_echoHidden == !on || !::isatty(STDIN_FILENO))
        return;
    termios settings{};
    if (::tcgetattr(STDIN_FILENO, &settings) != 0)
        return;
    if (on)
        settings.c_lflag |= ECHO;
    else
        settings.c_lflag &= ~tcflag_t(ECHO);
    // Recorded only when the terminal took the change, so a failed switch is tried again on the
    // next call.
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0)
        m_echoHidden = !on;
}

#include "moc_LocalLinkConsole.cpp"
