/*
 * Keeps the state of the two consent switches and forwards the rider's decision to the consent
 * model. The model is held by a guarded pointer, so once it is gone submitting does nothing and
 * opening a document answers false.
 */
#include "LegalConsentForm.h"

#include "session/LegalConsentViewModel.h"

#include "Platform.h"
#include "device/UrlOpener.h"

namespace {

bool openAddress(const QUrl &address)
{
    return !address.isEmpty() && Platform::current().urlOpener().open(address);
}

} // namespace

LegalConsentForm::LegalConsentForm(QObject *parent) : QObject(parent)
{
}

void LegalConsentForm::componentComplete()
{
    // Runs after QML has assigned the initial properties, so the model is already set here. The
    // stored choice is copied once, not bound, so later model changes don't overwrite the rider's
    // switch.
    setEmailUpdates(m_model && m_model->emailUpdates());
}

void LegalConsentForm::setModel(LegalConsentViewModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    Q_EMIT modelChanged();
}

void LegalConsentForm::setAccepted(bool accepted)
{
    if (m_accepted == accepted)
        return;
    m_accepted = accepted;
    // Also refreshes canSubmit, which shares this signal.
    Q_EMIT acceptedChanged();
}

void LegalConsentForm::setEmailUpdates(bool emailUpdates)
{
    if (m_emailUpdates == emailUpdates)
        return;
    m_emailUpdates = emailUpdates;
    Q_EMIT emailUpdatesChanged();
}

void LegalConsentForm::submit()
{
    if (m_accepted && m_model)
        m_model->startAccept(m_emailUpdates);
}

bool LegalConsentForm::openTerms()
{
    return m_model && openAddress(m_model->termsUrl());
}

bool LegalConsentForm::openPrivacy()
{
    return m_model && openAddress(m_model->privacyUrl());
}

#include "moc_LegalConsentForm.cpp"
