/*
 * Runs the feedback screen's work as coroutines and publishes its progress through change signals.
 * The void methods for the screen start a coroutine and drop its task, while send, loadInbox and
 * setStatus return the task to be awaited; both ways lead to the same static functions. These hold
 * the view model through a QPointer and test it again after a wait, since it may have been
 * destroyed meanwhile. Setters signal only on a real change, after the member is stored, so a
 * handler reads the new value.
 */
#include "FeedbackViewModel.h"

#include "FeedbackApiError.h"
#include "FeedbackRepository.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "text/FeatureText.h"
#include "text/Graphemes.h"

#include <QDateTime>
#include <QLocale>

namespace {

bool isLineBreakOrSpace(QChar c)
{
    return c.isSpace() || c == u'\u2028' || c == u'\u2029' || c == u'\u0085';
}

} // namespace

FeedbackViewModel::FeedbackViewModel(QObject *parent) : QObject(parent)
{
}

QVariantList FeedbackViewModel::inboxData() const
{
    QVariantList entries;
    entries.reserve(m_inbox.size());
    for (const FeedbackEntry &entry : m_inbox)
        entries.append(entry.toVariantMap());
    return entries;
}

void FeedbackViewModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void FeedbackViewModel::setIsAdmin(bool isAdmin)
{
    if (m_isAdmin == isAdmin)
        return;
    // Loads nothing by itself: appear() reads this flag, so it has to be set before that call for
    // the inbox to load there.
    m_isAdmin = isAdmin;
    Q_EMIT isAdminChanged();
}

void FeedbackViewModel::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}

void FeedbackViewModel::setSent(bool sent)
{
    if (m_sent == sent)
        return;
    m_sent = sent;
    Q_EMIT sentChanged();
}

void FeedbackViewModel::setLoadingInbox(bool loading)
{
    if (m_loadingInbox == loading)
        return;
    m_loadingInbox = loading;
    Q_EMIT loadingInboxChanged();
}

QStringList FeedbackViewModel::categories()
{
    // The local backend and feedbackWrittenFields use this list too. A value added here is
    // accepted by them at once, but is labelled as "other" until categoryLabel knows it.
    return {QStringLiteral("idea"), QStringLiteral("bug"), QStringLiteral("praise"), QStringLiteral("other")};
}

bool FeedbackViewModel::isAdministrator(const QVariantMap &currentUser)
{
    const QVariant role = currentUser.value(QStringLiteral("role"));
    return role.typeId() == QMetaType::QString && role.toString() == QLatin1String("ADMIN");
}

QString FeedbackViewModel::categoryLabel(const QString &category)
{
    if (category == QLatin1String("idea"))
        return featureText(QStringLiteral("Idee"), QStringLiteral("Idea"));
    if (category == QLatin1String("bug"))
        return featureText(QStringLiteral("Problem"), QStringLiteral("Problem"));
    if (category == QLatin1String("praise"))
        return featureText(QStringLiteral("Lob"), QStringLiteral("Praise"));
    return featureText(QStringLiteral("Sonstiges"), QStringLiteral("Other"));
}

QString FeedbackViewModel::trimmed(const QString &text)
{
    // The two indexes close in on the text: two spaces, "ab", a space and a line break (6
    // characters) give begin 2 and end 4, so mid(2, 2). In a text of whitespace alone they meet,
    // which gives an empty one.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLineBreakOrSpace(text.at(begin)))
        ++begin;
    while (end > begin && isLineBreakOrSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

int FeedbackViewModel::characterCount(const QString &text)
{
    return Graphemes::count(text);
}

bool FeedbackViewModel::canSend(const QString &text) const
{
    return !m_sending && characterCount(trimmed(text)) >= minimumLength;
}

QString FeedbackViewModel::createdAtText(double createdAtMs)
{
    // Date and time are both taken from the local time, so 23:30 UTC shows the next day in a zone
    // one hour ahead.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(createdAtMs)).toLocalTime();
    const bool german = Platform::current().locale().isGerman();
    const QLocale locale(german ? QLocale::German : QLocale::English);
    const QString date = locale.toString(time.date(), german ? QStringLiteral("d. MMM yyyy") : QStringLiteral("MMM d, yyyy"));
    return date + QStringLiteral(", ") + locale.toString(time.time(), QLocale::ShortFormat);
}

QCoro::Task<bool> FeedbackViewModel::send(QString text, QString category)
{
    return sendOn(Self(this), std::move(text), std::move(category));
}

QCoro::Task<> FeedbackViewModel::loadInbox()
{
    return loadInboxOn(Self(this));
}

QCoro::Task<> FeedbackViewModel::setStatus(QString id, QString status)
{
    return setStatusOn(Self(this), std::move(id), std::move(status));
}

QCoro::Task<bool> FeedbackViewModel::sendOn(Self self, QString text, QString category)
{
    // There is no wait between this test and setting the flag, so two quick taps on the main
    // thread cannot both get past it.
    if (self->m_sending)
        co_return false;
    self->setSending(true);
    self->setError(QString());
    self->setSent(false);
    QString failure;
    try {
        co_await FeedbackRepository::shared().submit(trimmed(text), category);
    } catch (const FeedbackApiError &error) {
        failure = error.userMessage();
    } catch (...) {
        failure = FeedbackApiError().userMessage();
    }
    if (!self)
        co_return false;
    if (!failure.isEmpty()) {
        // The error is set before sending ends, so a handler of sendingChanged already finds the
        // outcome. The success path keeps the same order with sent.
        self->setError(failure);
        self->setSending(false);
        co_return false;
    }
    self->setSent(true);
    self->setSending(false);
    co_return true;
}

QCoro::Task<> FeedbackViewModel::loadInboxOn(Self self)
{
    self->setLoadingInbox(true);
    try {
        QList<FeedbackEntry> entries = co_await FeedbackRepository::shared().list();
        if (!self)
            co_return;
        self->m_inbox = std::move(entries);
        Q_EMIT self->inboxChanged();
    } catch (const FeedbackApiError &error) {
        if (!self)
            co_return;
        self->setError(error.userMessage());
    } catch (...) {
        if (!self)
            co_return;
        self->setError(FeedbackApiError().userMessage());
    }
    if (self)
        self->setLoadingInbox(false);
}

QCoro::Task<> FeedbackViewModel::setStatusOn(Self self, QString id, QString status)
{
    for (FeedbackEntry &entry : self->m_inbox) {
        if (entry.id == id) {
            entry.status = status;
            Q_EMIT self->inboxChanged();
            // Leaves the loop right after the signal: a handler may change m_inbox, and going on
            // would use iterators of the old list.
            break;
        }
    }
    // C++ forbids co_await inside a catch block, so this flag carries the refusal out to the
    // reload below.
    bool refused = false;
    try {
        co_await FeedbackRepository::shared().setStatus(id, status);
    } catch (...) {
        // Not reported: the reload shows the server's state instead.
        refused = true;
    }
    if (refused && self)
        co_await loadInboxOn(self);
}

QCoro::Task<> FeedbackViewModel::sendAndReload(Self self, QString text, QString category)
{
    const bool accepted = co_await sendOn(self, std::move(text), std::move(category));
    if (!accepted || !self)
        co_return;
    Q_EMIT self->sendAccepted();
    // Tested again because a handler of sendAccepted may have destroyed the view model.
    if (self && self->m_isAdmin)
        co_await loadInboxOn(self);
}

void FeedbackViewModel::appear()
{
    // Dropping the task does not stop the work: a QCoro task starts at once and runs on without
    // its holder.
    if (m_isAdmin)
        loadInboxOn(Self(this));
}

void FeedbackViewModel::sendFeedback(const QString &text, const QString &category)
{
    sendAndReload(Self(this), text, category);
}

void FeedbackViewModel::refreshInbox()
{
    loadInboxOn(Self(this));
}

void FeedbackViewModel::changeStatus(const QString &id, const QString &status)
{
    setStatusOn(Self(this), id, status);
}

#include "moc_FeedbackViewModel.cpp"
