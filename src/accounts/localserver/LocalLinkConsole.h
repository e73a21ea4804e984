#pragma once

#include "LocalMailbox.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcorotask.h>

#include <functional>
#include <memory>

class Clock;
class DocumentDatabase;
class LocalAuth;
class QSocketNotifier;

// Lets the person at the terminal "open" a link of a local account mail: a line pasted into the
// app's standard input that holds a verification link confirms the address; one that holds a
// password reset link asks for the new password on the next line, with the terminal's echo off,
// as the hosted backend's link would open a page that asks for it; any other local link goes to the
// openers other parts added. Answers are announced in the
// device language. Nothing happens when standard input is closed or not readable. An app started
// without a terminal takes the same lines from a named pipe in its data folder (listenToPipe),
// which scripts/open-link writes, until the console goes or stops reading it.
class LocalLinkConsole : public QObject
{
    Q_OBJECT

public:
    // The clients and the clock must outlive the console.
    LocalLinkConsole(LocalAuth &auth, DocumentDatabase &database, Clock &clock, LocalMailbox::Announce announce,
                     QObject *parent = nullptr);
    ~LocalLinkConsole() override;

    // Opens a local link of another part's mail; answers the line to announce, or an empty text when
    // the link is not its own.
    using Opener = std::function<QCoro::Task<QString>(QUrl link)>;
    void addOpener(Opener opener);

    // Starts reading standard input.
    void listen();
    // Also reads lines written into the named pipe at `path`, made readable and writable by its
    // owner only when it does not exist yet, and removed with the console. False (and nothing read
    // or removed) when something else than a named pipe has that name, or the pipe cannot be made
    // or opened.
    bool listenToPipe(const QString &path);
    // Stops reading the pipe and removes it, so that scripts/open-link says at once that no app reads
    // it; for an app that is about to end. Nothing when no pipe is read.
    void stopListeningToPipe();

    // Handles one typed line; true when it completed an action (an address confirmed, a password
    // set).
    QCoro::Task<bool> handleLine(QString line);

    // A reset link was accepted and the next line is taken as its new password.
    bool awaitsPassword() const { return !m_resetLink.isEmpty(); }

private:
    // One source of lines: the descriptor and what it sent after its last complete line.
    struct LineSource
    {
        int descriptor = -1;
        bool owned = false;
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray pending;
    };

    void watch(LineSource &source);
    void readAvailable(LineSource &source);
    QCoro::Task<bool> confirmAddress(QUrl link);
    QCoro::Task<bool> beginReset(QUrl link);
    QCoro::Task<bool> finishReset(QString password);
    QCoro::Task<bool> openOther(QUrl link);
    void say(const QString &german, const QString &english) const;
    // Hides what is typed while a password is asked for; only when standard input is a terminal.
    void setEcho(bool on);

    LocalAuth &m_auth;
    DocumentDatabase &m_database;
    Clock &m_clock;
    LocalMailbox::Announce m_announce;
    LineSource m_terminal;
    LineSource m_pipe;
    QByteArray m_pipePath;
    QUrl m_resetLink;
    bool m_echoHidden = false;
    QList<Opener> m_openers;
};
