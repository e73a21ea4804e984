#pragma once

#include "LocalMailbox.h"

#include <QObject>
#include <QString>
#include <qcorotask.h>

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

class DocumentDatabase;
class LocalAuth;
class QSocketNotifier;

// Lets the person at the terminal "open" a link of a local mail: a line pasted into the app's
// standard input that holds a verification link confirms the address, any other local link goes to
// the openers other parts added, and the answer is announced. Nothing happens when standard input
// is closed or not readable.
class LocalLinkConsole : public QObject
{
    Q_OBJECT

public:
    // The clients must outlive the console.
    LocalLinkConsole(LocalAuth &auth, DocumentDatabase &database, LocalMailbox::Announce announce,
                     QObject *parent = nullptr);
    ~LocalLinkConsole() override;

    // Opens a local link of another part's mail; answers the line to announce, or an empty text when
    // the link is not its own.
    using Opener = std::function<QCoro::Task<QString>(QUrl link)>;
    void addOpener(Opener opener);

    // Starts reading standard input.
    void listen();

    // Handles one typed line; true when it confirmed an address.
    QCoro::Task<bool> handleLine(QString line);

private:
    void readAvailable();

    LocalAuth &m_auth;
    DocumentDatabase &m_database;
    LocalMailbox::Announce m_announce;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_pending;
    QList<Opener> m_openers;
};
