/*
 * Turns a report request into one backend call and tells QML the outcome through change signals.
 * report() checks canReport(), raises busy and starts the coroutine send(), which writes the
 * result text and lowers busy when the call ends. canReport() is computed from the entry id, busy
 * and reported, so code that changes one of these must also emit canReportChanged().
 */
#include "RepairFeedbackModel.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/Functions.h"
#include "text/FeatureText.h"

#include <QPointer>

RepairFeedbackModel::RepairFeedbackModel(QObject *parent) : QObject(parent) {}

void RepairFeedbackModel::setEntryId(const QString &id)
{
    if (id == m_entryId)
        return;
    m_entryId = id;
    Q_EMIT entryChanged();
    Q_EMIT canReportChanged();
}

void RepairFeedbackModel::setErrorCode(const QString &code)
{
    if (code == m_errorCode)
        return;
    m_errorCode = code;
    Q_EMIT entryChanged();
}

QVariantMap RepairFeedbackModel::reportRequest(const QString &entryId, const QString &errorCode)
{
    // German on every device: the moderators read it.
    return {{QStringLiteral("targetType"), QStringLiteral("repair")},
            {QStringLiteral("targetId"), entryId},
            {QStringLiteral("reason"), reasonPrefix + errorCode}};
}

void RepairFeedbackModel::report()
{
    if (!canReport())
        return;
    // Raised before send() starts, so a second tap during the call fails the canReport() check.
    setBusy(true);
    send(reportRequest(m_entryId, m_errorCode));
}

QCoro::Task<> RepairFeedbackModel::send(QVariantMap request)
{
    // The model may be destroyed during the await, so the outcome stays in locals until this
    // pointer shows it still exists.
    QPointer<RepairFeedbackModel> self(this);
    QString failure;
    bool failed = false;
    try {
        Functions &functions = *Platform::current().backend().functions;
        co_await functions.call(QStringLiteral("submitContentReport"), std::move(request));
    } catch (const BackendError &error) {
        failed = true;
        failure = error.message();
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        self->setMessage(featureText(failure.isEmpty() ? QStringLiteral("Die Meldung konnte nicht gesendet werden.") : failure,
                                     QStringLiteral("The report could not be submitted.")));
    } else {
        // Set while busy is still true: canReport() stays false throughout, with no gap for a
        // second report.
        self->m_reported = true;
        Q_EMIT self->reportedChanged();
        Q_EMIT self->canReportChanged();
        self->setMessage(featureText(
            QStringLiteral("Der Admin prüft deinen Hinweis. Der Eintrag bleibt bis zur Entscheidung verfügbar."),
            QStringLiteral("The admin will review your report. The entry remains available until a decision.")));
    }
    // After a failure this makes canReport() true again, with the error text already in place.
    self->setBusy(false);
}

void RepairFeedbackModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    Q_EMIT canReportChanged();
}

void RepairFeedbackModel::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

#include "moc_RepairFeedbackModel.cpp"
