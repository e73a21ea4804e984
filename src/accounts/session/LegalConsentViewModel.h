#pragma once

#include "LegalConsentState.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The consent state of the current terms for the signed-in rider, fetched once per rider, and the
// acceptance. The root view keeps one and hands it to the consent gate. Main thread only.
//
// An answer counts only for the rider it was fetched for: the state is cleared as soon as the rider
// changes, and an answer that arrives for a rider who is no longer current is dropped.
class LegalConsentViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Whether an answer for the current rider is held (false while fetching and after a failure).
    Q_PROPERTY(bool hasState READ hasState NOTIFY stateChanged)
    // The held answer says the rider must accept the current version; false without an answer.
    Q_PROPERTY(bool consentRequired READ consentRequired NOTIFY stateChanged)
    // The rider's stored choice about e-mail updates; false without an answer.
    Q_PROPERTY(bool emailUpdates READ emailUpdates NOTIFY stateChanged)
    // Where the documents can be read; empty when the answer gave no web address.
    Q_PROPERTY(QUrl termsUrl READ termsUrl NOTIFY stateChanged)
    Q_PROPERTY(QUrl privacyUrl READ privacyUrl NOTIFY stateChanged)
    // An acceptance is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The message of the last failed acceptance; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit LegalConsentViewModel(QObject *parent = nullptr);

    const std::optional<LegalConsentState> &state() const { return m_state; }
    bool hasState() const { return m_state.has_value(); }
    bool consentRequired() const { return m_state && m_state->required; }
    bool emailUpdates() const { return m_state && m_state->emailUpdates; }
    QUrl termsUrl() const { return m_state ? m_state->termsURL.value_or(QUrl()) : QUrl(); }
    QUrl privacyUrl() const { return m_state ? m_state->privacyURL.value_or(QUrl()) : QUrl(); }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    // Brings the state up to date for the rider `uid` (none: nobody signed in). Never throws.
    QCoro::Task<> check(std::optional<QString> uid);
    // Accepts the version of the held state. Never throws.
    QCoro::Task<> accept(bool emailUpdates);

    // For the gate and the screen: an empty uid means nobody is signed in.
    Q_INVOKABLE void startCheck(const QString &uid);
    Q_INVOKABLE void startAccept(bool emailUpdates);

Q_SIGNALS:
    void stateChanged();
    void busyChanged();
    void errorChanged();

private:
    void setState(std::optional<LegalConsentState> state);
    void setBusy(bool busy);
    void setError(const QString &error);

    std::optional<LegalConsentState> m_state;
    bool m_busy = false;
    QString m_error;
    // The rider whose answer `m_state` holds.
    std::optional<QString> m_checkedUid;
    // The rider of the latest check; answers for anyone else are dropped.
    std::optional<QString> m_requestedUid;
};
