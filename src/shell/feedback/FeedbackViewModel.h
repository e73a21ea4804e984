#pragma once

#include "FeedbackEntry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <qcorotask.h>

// The feedback tab's state: sending the rider's feedback and, for the administrator, the inbox of
// all feedback with its status changes. Changes its properties only on the main thread; owned by
// the screen.
class FeedbackViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A send is running.
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // The last send was accepted; stays true until the next send begins.
    Q_PROPERTY(bool sent READ sent NOTIFY sentChanged)
    // An inbox load is running.
    Q_PROPERTY(bool loadingInbox READ loadingInbox NOTIFY loadingInboxChanged)
    // The entries as last loaded (maps of FeedbackEntry's fields), status changes applied; empty
    // before the first load.
    Q_PROPERTY(QVariantList inbox READ inboxData NOTIFY inboxChanged)
    // The text of the last failure; empty when none. Writing "" dismisses it.
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    // The signed-in rider is the administrator: only then is the inbox loaded and shown. Set by the
    // screen from the session.
    Q_PROPERTY(bool isAdmin READ isAdmin WRITE setIsAdmin NOTIFY isAdminChanged)
    // The stored category values in the order of the chips.
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    // The most characters a message may hold (maximumLength).
    Q_PROPERTY(int maximumTextLength READ maximumTextLength CONSTANT)

public:
    // Longer texts are cut to this many characters as they are typed.
    static constexpr int maximumLength = 2000;
    // Fewer visible characters than this keep the send button disabled.
    static constexpr int minimumLength = 5;

    explicit FeedbackViewModel(QObject *parent = nullptr);

    bool sending() const { return m_sending; }
    bool sent() const { return m_sent; }
    bool loadingInbox() const { return m_loadingInbox; }
    const QList<FeedbackEntry> &inbox() const { return m_inbox; }
    QVariantList inboxData() const;
    QString error() const { return m_error; }
    void setError(const QString &error);
    bool isAdmin() const { return m_isAdmin; }
    void setIsAdmin(bool isAdmin);
    static QStringList categories();
    static int maximumTextLength() { return maximumLength; }

    // Whether a session record (as AuthViewModel.currentUser gives it) is the administrator's: its
    // role is exactly "ADMIN".
    Q_INVOKABLE static bool isAdministrator(const QVariantMap &currentUser);
    // The label of a stored category; every unknown value is labelled as "other".
    Q_INVOKABLE static QString categoryLabel(const QString &category);
    // The text with whitespace and line breaks at both ends removed.
    Q_INVOKABLE static QString trimmed(const QString &text);
    // Characters as the reader sees them (grapheme clusters).
    Q_INVOKABLE static int characterCount(const QString &text);
    // The send button's condition: enough visible characters and no send running.
    Q_INVOKABLE bool canSend(const QString &text) const;
    // The card's creation time: abbreviated date and short time in the device language.
    Q_INVOKABLE static QString createdAtText(double createdAtMs);

    // Sends the trimmed text; true when the server accepted it. A second send while one runs is
    // refused at once (false, nothing changes).
    QCoro::Task<bool> send(QString text, QString category);
    // Replaces the inbox with the server's list; a failure keeps the entries and shows its text.
    QCoro::Task<> loadInbox();
    // Applies the new status locally at once; when the server refuses, reloads the inbox instead.
    QCoro::Task<> setStatus(QString id, QString status);

    // For the screen. The screen appeared: the administrator's inbox loads.
    Q_INVOKABLE void appear();
    // The send button: sends `text` as it is now; once accepted, emits sendAccepted() (the screen
    // clears its field) and reloads the administrator's inbox so the new entry shows.
    Q_INVOKABLE void sendFeedback(const QString &text, const QString &category);
    Q_INVOKABLE void refreshInbox();
    Q_INVOKABLE void changeStatus(const QString &id, const QString &status);

Q_SIGNALS:
    void sendingChanged();
    void sentChanged();
    void loadingInboxChanged();
    void inboxChanged();
    void errorChanged();
    void isAdminChanged();
    void sendAccepted();

private:
    using Self = QPointer<FeedbackViewModel>;
    static QCoro::Task<bool> sendOn(Self self, QString text, QString category);
    static QCoro::Task<> loadInboxOn(Self self);
    static QCoro::Task<> setStatusOn(Self self, QString id, QString status);
    static QCoro::Task<> sendAndReload(Self self, QString text, QString category);

    void setSending(bool sending);
    void setSent(bool sent);
    void setLoadingInbox(bool loading);

    bool m_sending = false;
    bool m_sent = false;
    bool m_loadingInbox = false;
    QList<FeedbackEntry> m_inbox;
    QString m_error;
    bool m_isAdmin = false;
};
