/*
 * Holds the consent answer for one rider at a time and records acceptances. Two uids steer it: the
 * one last asked for and the one whose answer is held. Since both can change during an await, they
 * are compared again before an answer is used. Changes reach the interface through setters that
 * signal only real differences.
 */
#include "LegalConsentViewModel.h"

#include "LegalConsentRepository.h"

#include "text/FeatureText.h"

#include <QPointer>

LegalConsentViewModel::LegalConsentViewModel(QObject *parent) : QObject(parent)
{
}

QCoro::Task<> LegalConsentViewModel::check(std::optional<QString> uid)
{
    if (uid && uid->isEmpty())
        uid.reset();
    // Recorded before the early returns, so signing out also outdates a running fetch. If rider
    // A's fetch is pending when B is checked, A's answer no longer matches and is dropped.
    m_requestedUid = uid;
    if (!uid) {
        m_checkedUid.reset();
        setState(std::nullopt);
        co_return;
    }
    if (m_checkedUid == uid)
        co_return;
    // Another rider's answer must not cover (or uncover) this rider's screen while fetching.
    m_checkedUid.reset();
    setState(std::nullopt);

    QPointer<LegalConsentViewModel> self(this);
    std::optional<LegalConsentState> answer;
    try {
        answer = co_await LegalConsentRepository::fetch();
    } catch (const std::exception &) {
        // No message: the cover stays away and the next check tries again.
    }
    if (!self || m_requestedUid != uid)
        co_return;
    if (!answer) {
        setState(std::nullopt);
        co_return;
    }
    setState(answer);
    // Set only after a successful fetch; a failed one leaves it empty, so the next check for the
    // same rider fetches again.
    m_checkedUid = uid;
}

QCoro::Task<> LegalConsentViewModel::accept(bool emailUpdates)
{
    if (!m_state || m_busy)
        co_return;
    QPointer<LegalConsentViewModel> self(this);
    setBusy(true);
    // Version and rider are copied before the await, because a check for another rider can replace
    // both meanwhile.
    const QString version = m_state->currentVersion;
    const std::optional<QString> rider = m_checkedUid;
    std::optional<LegalConsentState> accepted;
    try {
        accepted = co_await LegalConsentRepository::accept(version, emailUpdates);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (m_checkedUid != rider || m_requestedUid != rider) {
        // The rider changed meanwhile: this answer is about somebody else.
        setBusy(false);
        co_return;
    }
    if (accepted) {
        setState(accepted);
        setError({});
        setBusy(false);
        co_return;
    }
    setError(featureText(QStringLiteral("Die Zustimmung konnte nicht gespeichert werden. Bitte versuche es erneut."),
                         QStringLiteral("Your consent could not be saved. Please try again.")));
    // After a failed call the state is fetched afresh, as the server's view may differ from the
    // one held, for example if only the answer was lost.
    std::optional<LegalConsentState> refetched;
    try {
        refetched = co_await LegalConsentRepository::fetch();
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (refetched && m_checkedUid == rider && m_requestedUid == rider)
        setState(refetched);
    setBusy(false);
}

void LegalConsentViewModel::startCheck(const QString &uid)
{
    check(uid.isEmpty() ? std::nullopt : std::optional<QString>(uid));
}

void LegalConsentViewModel::startAccept(bool emailUpdates)
{
    accept(emailUpdates);
}

void LegalConsentViewModel::setState(std::optional<LegalConsentState> state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void LegalConsentViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LegalConsentViewModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

#include "moc_LegalConsentViewModel.cpp"
