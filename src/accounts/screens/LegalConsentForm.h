#pragma once

#include "session/LegalConsentViewModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The two switches of the consent screen. Each presentation makes a fresh form: the required
// switch starts off every time, and the e-mail switch starts once from the rider's stored choice
// (off without an answer) and then follows only the rider.
class LegalConsentForm : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // The consent model the screen works on; set once, when the form is made.
    Q_PROPERTY(LegalConsentViewModel *model READ model WRITE setModel NOTIFY modelChanged)
    // The required switch: the rider accepts the terms and the privacy policy.
    Q_PROPERTY(bool accepted READ accepted WRITE setAccepted NOTIFY acceptedChanged)
    // The optional switch: feedback surveys and news by e-mail.
    Q_PROPERTY(bool emailUpdates READ emailUpdates WRITE setEmailUpdates NOTIFY emailUpdatesChanged)
    // The acceptance may be sent: the required switch is on.
    Q_PROPERTY(bool canSubmit READ accepted NOTIFY acceptedChanged)

public:
    explicit LegalConsentForm(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    LegalConsentViewModel *model() const { return m_model; }
    void setModel(LegalConsentViewModel *model);
    bool accepted() const { return m_accepted; }
    void setAccepted(bool accepted);
    bool emailUpdates() const { return m_emailUpdates; }
    void setEmailUpdates(bool emailUpdates);

    // Sends the acceptance with the e-mail choice; nothing while the required switch is off (the
    // model itself ignores a second press while one runs).
    Q_INVOKABLE void submit();
    // Open the documents' addresses of the model's answer; false when there is none to open.
    Q_INVOKABLE bool openTerms();
    Q_INVOKABLE bool openPrivacy();

Q_SIGNALS:
    void modelChanged();
    void acceptedChanged();
    void emailUpdatesChanged();

private:
    QPointer<LegalConsentViewModel> m_model;
    bool m_accepted = false;
    bool m_emailUpdates = false;
};
